/*
 * Answers per-entry questions about the run's connected folder targets and ends the work done
 * through them. ConnectedTargetOf is the shared lookup: it turns an out-of-range index, or an
 * entry without a target, into nullptr. The time-precision and parallelism queries fall back to
 * defaults when that lookup gives nothing. FinishTargets calls Finish only on targets the run
 * reached through the target itself. When Finish fails, it logs the error, records the line and
 * turns this run's done rows for that entry into failures.
 */
#include "core/param/run_targets.h"

#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "core/rows/row_outcome.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

const ConnectedTarget* ConnectedTargetOf(const CSyncParam& param, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= param.targets.size()) return nullptr;
  const ConnectedTarget& connected = param.targets[static_cast<std::size_t>(index)];
  // An index in range whose slot holds no target (an unchecked entry) also gives nullptr.
  return connected.target ? &connected : nullptr;
}

int TimePrecisionOfEntry(const CSyncParam& param, int index, int record_kind) {
  if (const ConnectedTarget* connected = ConnectedTargetOf(param, index)) {
    return connected->traits.time_precision;
  }
  // Without a connected target the precision comes from the kind of the records, not from any
  // target.
  return TimePrecisionOfKind(record_kind);
}

bool TakesParallelParts(const CSyncParam& param, int index) {
  const ConnectedTarget* connected = ConnectedTargetOf(param, index);
  // No target for the entry counts as permission, so unconnected entries never hold back parallel
  // work.
  return connected == nullptr || connected->traits.Has(TargetAbility::kParallelParts);
}

namespace {

// The rows of comparison folder entry index that this run marked done: their changes were
// only staged in a target that could not put them in place, so none of them happened. Rows
// done by earlier runs (a list run passes over them) are not this run's and stay.
void MarkDoneRowsFailed(CSyncParam& param, std::size_t index) {
  if (param.doc == nullptr) return;
  std::vector<CResultRow>& rows = param.doc->rows;
  const auto mark = [&](CResultRow& row) {
    // Rows name their entry by folder_letter offset by 64: entry index 2 matches only rows whose
    // folder_letter is 66.
    if (static_cast<std::size_t>(row.folder_letter) != index + 64) return;
    if ((row.action_code & kOutcomeDone) == 0) return;
    row.action_code = (row.action_code & ~kOutcomeDone) | kOutcomeFailed;
    // A row that showed the delete text for done gets the delete failure text; any other text
    // becomes the copy failure text.
    row.action_text = row.action_text == DeleteOutcomeText(kOutcomeCodeDone)
                          ? DeleteOutcomeText(kOutcomeCodeFailed)
                          : CopyOutcomeText(kOutcomeCodeFailed);
  };
  // With no pending list, every row of the document is checked; with one, only the positions it
  // lists.
  if (param.pending_rows == nullptr) {
    for (CResultRow& row : rows) mark(row);
    return;
  }
  // Positions past the end of rows are skipped, and a position listed twice is handled once.
  std::vector<bool> marked(rows.size());
  for (std::size_t i = 0; i < param.pending_rows->Size(); ++i) {
    const std::size_t at = param.pending_rows->At(i);
    if (at < rows.size() && !marked[at]) {
      marked[at] = true;
      mark(rows[at]);
    }
  }
}

}  // namespace

void FinishTargets(CSyncParam& param) {
  for (std::size_t index = 0; index < param.targets.size(); ++index) {
    const ConnectedTarget& connected = param.targets[index];
    // Entries served by the run's own roots have nothing to finish here.
    if (!connected.target || !connected.through_target) continue;
    if (const TargetStatus finished = connected.target->Finish(); !finished) {
      const std::string line = "Target Error: " + finished.Error().Describe();
      LogLine(param.log_text, line);
      param.unwritten_targets.push_back(line);
      MarkDoneRowsFailed(param, index);
    }
  }
}

bool AllTargetsCaseSensitive(const CSyncParam& param) {
  for (const ConnectedTarget& connected : param.targets) {
    // Entries without a target are ignored, so a run with no connected targets counts as case
    // sensitive.
    if (connected.target && !connected.traits.case_sensitive) return false;
  }
  return true;
}

}  // namespace kovalt
