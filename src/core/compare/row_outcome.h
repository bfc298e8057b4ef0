// What the outcome of a copy or removal does to a result row: its action text becomes the
// outcome text and its action code gains the outcome bit.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/compare/result_row.h"

namespace kovalt {

// Returns the action text of a copy outcome (1 done, 0 failed, -1 skipped, -2 cancelled,
// -3 no permission); any other value reads as failed.
std::string_view CopyOutcomeText(int outcome);

// Returns the action text of a removal outcome, on the same codes.
std::string_view DeleteOutcomeText(int outcome);

// Returns the action code bit of an outcome: 16 done, 32 failed, 64 skipped, cancelled or
// refused.
std::uint32_t OutcomeBit(int outcome);

// Writes a copy outcome into the row (action text and outcome bit).
void ApplyCopyOutcome(CResultRow& row, int outcome);

// Writes a removal outcome into the row (action text and outcome bit).
void ApplyDeleteOutcome(CResultRow& row, int outcome);

}  // namespace kovalt
