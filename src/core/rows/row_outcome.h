// What the outcome of a copy or removal does to a result row: its action text becomes the
// outcome text and its action code gains the outcome bit.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/rows/outcome_code.h"
#include "core/rows/result_row.h"

namespace kovalt {

// Returns the action text of a copy outcome; a code not named reads as failed.
std::string_view CopyOutcomeText(OutcomeCode outcome);

// Returns the action text of a removal outcome, on the same codes.
std::string_view DeleteOutcomeText(OutcomeCode outcome);

// Returns the action code bit of an outcome: done, failed, or skipped (skipped, cancelled or
// refused).
std::uint32_t OutcomeBit(OutcomeCode outcome);

// Writes a copy outcome into the row (action text and outcome bit).
void ApplyCopyOutcome(CResultRow& row, OutcomeCode outcome);

// Writes a removal outcome into the row (action text and outcome bit).
void ApplyDeleteOutcome(CResultRow& row, OutcomeCode outcome);

}  // namespace kovalt
