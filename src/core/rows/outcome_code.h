// The outcome of a copy or removal: what the row's action text and outcome bit say of it.
#pragma once

namespace kovalt {

// The numbers are those the copy and removal code returns. The enumeration is unscoped, on
// int, so that the back ends that return the code as an int and the callers that hand it on
// agree with it without casts; every int is a value of it, and one not named reads as failed.
enum OutcomeCode : int {
  kOutcomeCodeNoPermission = -3,
  kOutcomeCodeCancelled = -2,
  kOutcomeCodeSkipped = -1,
  kOutcomeCodeFailed = 0,
  kOutcomeCodeDone = 1,
};

// Every named outcome, in the order of their numbers.
inline constexpr OutcomeCode kOutcomeCodes[] = {kOutcomeCodeNoPermission, kOutcomeCodeCancelled,
                                                kOutcomeCodeSkipped, kOutcomeCodeFailed,
                                                kOutcomeCodeDone};

}  // namespace kovalt
