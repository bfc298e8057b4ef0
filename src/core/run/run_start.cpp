/*
 * Starts one interactive run. It checks the kind and fills the context from the sync set. It then
 * refuses or confirms the run and hands DeleteThread or CompareThread to the worker. The context
 * is captured by reference, so it must outlive the worker thread.
 */
#include "core/run/run_start.h"

#include "core/archive/archive_place_check.h"
#include "core/run/compare_thread.h"
#include "core/run/confirmations.h"
#include "core/run/delete_thread.h"
#include "core/run/fill_sync_param.h"
#include "core/run/run_front_end.h"

namespace kovalt {

RunStartResult StartInteractiveRun(int kind, SyncSet& set, CSyncParam& param,
                                   const GlobalSettings& settings, const DataPaths& data,
                                   RunWorker& worker, std::time_t now,
                                   std::function<void()> after) {
  // Only kinds 0 to 3 are accepted here; kinds 4 and 5 give kUnsupported.
  if (kind < kRunCompare || kind > kRunIncrementalDelete) return RunStartResult::kUnsupported;
  const bool delete_kind = kind == kRunDeleteCheck || kind == kRunIncrementalDelete;
  set.form.list_kind = delete_kind ? kListDelete : kListUpdate;
  FillSyncParam(param, set, settings, data, now);
  // Kind 2 (delete check) lists deletions with execute 0, so it skips confirmation; kind 3
  // executes them.
  param.execute = kind == kRunSynchronise || kind == kRunIncrementalDelete ? 1 : 0;
  if (const std::string_view refusal = ArchivePlaceRefusal(param); !refusal.empty()) {
    if (param.front_end != nullptr) {
      param.front_end->Ask(refusal, "", QuestionButtons::kOk, QuestionIcon::kStop);
    }
    return RunStartResult::kRefused;
  }
  // Without a front end nobody is asked, so an executing run goes ahead unconfirmed.
  if (param.execute != 0 && settings.bNoConfirm == 0 && param.front_end != nullptr) {
    const bool go =
        kind == kRunSynchronise
            ? ConfirmSynchronise(param, set.form.list_edited, true, *param.front_end)
            : ConfirmIncrementalDelete(param, set.form.list_edited, true, *param.front_end);
    if (!go) return RunStartResult::kRefused;
  }
  // Cleared before the thread starts, so that a stop pressed at once is not lost.
  param.stop->store(0);
  set.form.list_edited = 0;
  const bool started = worker.Start([&param, delete_kind, after = std::move(after)] {
    if (delete_kind) {
      DeleteThread(param);
    } else {
      CompareThread(param);
    }
    // Runs on the worker thread, after the run function returns.
    if (after) after();
  });
  return started ? RunStartResult::kStarted : RunStartResult::kNotStarted;
}

}  // namespace kovalt
