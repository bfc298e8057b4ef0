/*
 * Maps an outcome code to the sentence a row shows after a copy or removal, and to the action code
 * bit the row gains; both Apply functions set that text and add that bit.
 */
#include "core/rows/row_outcome.h"

#include <string>

namespace kovalt {

std::string_view CopyOutcomeText(OutcomeCode outcome) {
  switch (outcome) {
    case kOutcomeCodeDone: return "コピー完了。";
    case kOutcomeCodeSkipped: return "スキップされました。";
    case kOutcomeCodeCancelled: return "キャンセルされました。";
    case kOutcomeCodeNoPermission: return "権限がありません。";
    default: return "コピー失敗。";
  }
}

std::string_view DeleteOutcomeText(OutcomeCode outcome) {
  switch (outcome) {
    case kOutcomeCodeDone: return "削除完了。";
    case kOutcomeCodeSkipped: return "スキップされました。";
    case kOutcomeCodeCancelled: return "キャンセルされました。";
    case kOutcomeCodeNoPermission: return "権限がありません。";
    default: return "削除失敗。";
  }
}

// Skipped, cancelled and refused all count as skipped; any other code, including one not listed,
// counts as failed.
std::uint32_t OutcomeBit(OutcomeCode outcome) {
  switch (outcome) {
    case kOutcomeCodeDone: return kOutcomeDone;
    case kOutcomeCodeSkipped:
    case kOutcomeCodeCancelled:
    case kOutcomeCodeNoPermission: return kOutcomeSkipped;
    default: return kOutcomeFailed;
  }
}

void ApplyCopyOutcome(CResultRow& row, OutcomeCode outcome) {
  row.action_text = CopyOutcomeText(outcome);
  // The bit is or-ed in, so bits already set on the row, such as an earlier outcome, stay.
  row.action_code |= OutcomeBit(outcome);
}

void ApplyDeleteOutcome(CResultRow& row, OutcomeCode outcome) {
  row.action_text = DeleteOutcomeText(outcome);
  row.action_code |= OutcomeBit(outcome);
}

}  // namespace kovalt
