#include "core/param/run_targets.h"

#include "core/param/run_log.h"
#include "core/param/sync_param.h"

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

void FinishTargets(CSyncParam& param) {
  for (const ConnectedTarget& connected : param.targets) {
    if (!connected.target || !connected.through_target) continue;
    if (const TargetStatus finished = connected.target->Finish(); !finished) {
      const std::string line = "Target Error: " + finished.Error().Describe();
      LogLine(param.log_text, line);
      param.unfinished_targets.push_back(line);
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
