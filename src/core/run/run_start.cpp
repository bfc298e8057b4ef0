#include "core/run/run_start.h"

#include "core/run/compare_thread.h"
#include "core/run/confirmations.h"
#include "core/run/fill_sync_param.h"
#include "core/run/run_front_end.h"

namespace kovalt {

RunStartResult StartInteractiveRun(int kind, SyncSet& set, CSyncParam& param,
                                   const GlobalSettings& settings, const DataPaths& data,
                                   RunWorker& worker, std::time_t now) {
  if (kind != kRunCompare && kind != kRunSynchronise) return RunStartResult::kUnsupported;
  set.form.list_kind = kListUpdate;
  FillSyncParam(param, set, settings, data, now);
  param.execute = kind == kRunSynchronise ? 1 : 0;
  if (param.execute != 0 && settings.bNoConfirm == 0 && param.front_end != nullptr) {
    if (!ConfirmSynchronise(param, set.form.list_edited, true, *param.front_end)) {
      return RunStartResult::kRefused;
    }
  }
  // Cleared before the thread starts, so that a stop pressed at once is not lost.
  param.stop->store(0);
  set.form.list_edited = 0;
  if (!worker.Start([&param] { CompareThread(param); })) return RunStartResult::kNotStarted;
  return RunStartResult::kStarted;
}

}  // namespace kovalt
