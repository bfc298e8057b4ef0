#include "core/param/run_targets.h"

#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "core/rows/row_outcome.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

const ConnectedTarget* ConnectedTargetOf(const CSyncParam& param, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= param.targets.size()) return nullptr;
  const ConnectedTarget& connected = param.targets[static_cast<std::size_t>(index)];
  return connected.target ? &connected : nullptr;
}

int TimePrecisionOfEntry(const CSyncParam& param, int index, int record_kind) {
  if (const ConnectedTarget* connected = ConnectedTargetOf(param, index)) {
    return connected->traits.time_precision;
  }
  return TimePrecisionOfKind(record_kind);
}

bool TakesParallelParts(const CSyncParam& param, int index) {
  const ConnectedTarget* connected = ConnectedTargetOf(param, index);
  return connected == nullptr || connected->traits.Has(TargetAbility::kParallelParts);
}

namespace {

// The rows of comparison folder entry index that a run marked done: their changes were only
// staged in a target that could not put them in place, so none of them happened.
void MarkDoneRowsFailed(CSyncParam& param, std::size_t index) {
  if (param.doc == nullptr) return;
  for (CResultRow& row : param.doc->rows) {
    if (static_cast<std::size_t>(row.folder_letter) != index + 64) continue;
    if ((row.action_code & kOutcomeDone) == 0) continue;
    row.action_code = (row.action_code & ~kOutcomeDone) | kOutcomeFailed;
    row.action_text = row.action_text == DeleteOutcomeText(kOutcomeCodeDone)
                          ? DeleteOutcomeText(kOutcomeCodeFailed)
                          : CopyOutcomeText(kOutcomeCodeFailed);
  }
}

}  // namespace

void FinishTargets(CSyncParam& param) {
  for (std::size_t index = 0; index < param.targets.size(); ++index) {
    const ConnectedTarget& connected = param.targets[index];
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
    if (connected.target && !connected.traits.case_sensitive) return false;
  }
  return true;
}

}  // namespace kovalt
