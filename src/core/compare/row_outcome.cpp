/*
 * Maps copy and removal outcome codes to their action texts and action code bits, and writes both
 * into a row.
 */
#include "core/compare/row_outcome.h"

#include <string>

namespace kovalt {

std::string_view CopyOutcomeText(int outcome) {
  switch (outcome) {
    case 1: return "コピー完了。";
    case -1: return "スキップされました。";
    case -2: return "キャンセルされました。";
    case -3: return "権限がありません。";
    default: return "コピー失敗。";
  }
}

std::string_view DeleteOutcomeText(int outcome) {
  switch (outcome) {
    case 1: return "削除完了。";
    case -1: return "スキップされました。";
    case -2: return "キャンセルされました。";
    case -3: return "権限がありません。";
    default: return "削除失敗。";
  }
}

std::uint32_t OutcomeBit(int outcome) {
  if (outcome == 1) return kOutcomeDone;
  // Skipped, cancelled and refused all share the skipped bit; 0 and any unknown code get the
  // failed bit.
  if (outcome == -1 || outcome == -2 || outcome == -3) return kOutcomeSkipped;
  return kOutcomeFailed;
}

void ApplyCopyOutcome(CResultRow& row, int outcome) {
  row.action_text = CopyOutcomeText(outcome);
  // The outcome bit is ORed in, so the row's earlier action bits are kept.
  row.action_code |= OutcomeBit(outcome);
}

void ApplyDeleteOutcome(CResultRow& row, int outcome) {
  row.action_text = DeleteOutcomeText(outcome);
  row.action_code |= OutcomeBit(outcome);
}

}  // namespace kovalt
