#include "cli/run_session.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/terminal_text.h"
#include "core/archive/archive_place_check.h"
#include "core/archive/run_archives.h"
#include "core/run/compare_thread.h"
#include "core/run/completion_event.h"
#include "core/run/confirmations.h"
#include "core/run/delete_thread.h"
#include "core/run/fill_sync_param.h"
#include "core/run/run_worker.h"

namespace kovalt::cli {
namespace {

constexpr auto kInterruptPoll = std::chrono::milliseconds(50);

RunReport Ended(RunEnd end, std::string message) {
  RunReport report;
  report.end = end;
  report.message = std::move(message);
  return report;
}

}  // namespace

RunReport RunSet(int kind, SyncSet& set, const CliEnvironment& env, TerminalFrontEnd& front_end,
                 std::ostream& err, FolderListing* listing) {
  const bool executing = kind == kRunSynchronise || kind == kRunIncrementalDelete;
  const bool delete_kind = kind == kRunDeleteCheck || kind == kRunIncrementalDelete;
  InterruptGuard interrupts;  // before the confirmation: Ctrl+C there refuses the run

  CSyncParam param;
  PendingRows pending;
  RunArchives archives;  // ZIP targets, the backup archive and the copy
  set.form.list_kind = delete_kind ? kListDelete : kListUpdate;
  FillSyncParam(param, set, env.settings, env.data, std::time(nullptr));
  param.execute = executing ? 1 : 0;
  param.front_end = &front_end;
  param.pending_rows = &pending;
  if (const std::string_view refusal = ArchivePlaceRefusal(param); !refusal.empty()) {
    return Ended(RunEnd::kRefused, std::string(refusal));
  }
  archives.Attach(param);
  front_end.BeginRun(param);
  if (executing && env.settings.bNoConfirm == 0) {
    const bool go = kind == kRunSynchronise
                        ? ConfirmSynchronise(param, set.form.list_edited, true, front_end)
                        : ConfirmIncrementalDelete(param, set.form.list_edited, true, front_end);
    if (!go) {
      return Ended(RunEnd::kRefused,
                   front_end.CannotAsk()
                       ? "the run changes files and needs a confirmation, but standard input "
                         "is not a terminal: nothing was changed (add --yes to confirm)"
                       : "the run was cancelled: nothing was changed");
    }
  }
  // Cleared before the thread starts, so that a stop pressed at once is not lost.
  param.stop->store(0);
  set.form.list_edited = 0;

  CompletionEvent done;
  int worker_result = 1;
  RunWorker worker;
  const bool started = worker.Start([&] {
    worker_result = delete_kind ? DeleteThread(param, listing) : CompareThread(param, listing);
    done.Set();
  });
  if (!started) return Ended(RunEnd::kNotStarted, "system error occurred.");
  {
    // Interrupts now reach the worker, whose question on the terminal they end.
    InterruptsToOtherThreads mask;
    while (!done.WaitFor(kInterruptPoll)) {
      if (SecondInterrupt()) {
        front_end.EndRun();
        err << "kovalt-cli: stopped at once (second interrupt)\n" << std::flush;
        std::_Exit(kExitNotRun);
      }
    }
  }
  worker.Join();
  // Only the release puts the archives the run wrote (backups, ZIP targets) in place.
  const bool archives_complete = archives.Release(param);
  front_end.EndRun();
  // What the end-of-run archive step said (failures and notes) is shown as well as logged.
  for (const std::string& line : archives.Said()) {
    err << "kovalt-cli: " << TerminalText(line) << '\n';
  }

  if (worker_result != 0) {
    return Ended(RunEnd::kConnectFailed, "the run could not start: a folder cannot be used");
  }
  if (param.Stopped()) return Ended(RunEnd::kStopped, "the run was stopped before its end");
  if (param.empty_base_guarded > 0) {
    return Ended(RunEnd::kGuarded,
                 "the base folder listed nothing, so no comparison folder was emptied");
  }
  RunReport report;
  report.end = RunEnd::kDone;
  if (!param.unread_places.empty()) {
    constexpr std::size_t kNamed = 20;
    for (std::size_t i = 0; i < param.unread_places.size() && i < kNamed; ++i) {
      err << "kovalt-cli: cannot read " << TerminalText(param.unread_places[i])
          << "; nothing in it was changed\n";
    }
    if (param.unread_places.size() > kNamed) {
      err << "kovalt-cli: " << param.unread_places.size() - kNamed
          << " more places could not be read (the run log names them)\n";
    }
    report.unread_places = param.unread_places.size();
  }
  if (!archives_complete) {
    err << "kovalt-cli: an archive of this run could not be completed; the run log says why\n";
  }
  if (!archives_complete || !archives.Said().empty()) ++report.failed_rows;
  for (std::size_t i = 0; i < pending.Size(); ++i) {
    const std::size_t index = pending.At(i);
    if (index < set.doc.rows.size() &&
        (set.doc.rows[index].action_code & (kOutcomeFailed | kOutcomeSkipped)) != 0) {
      ++report.failed_rows;
    }
  }
  return report;
}

int ExitStatusOf(const RunReport& report) {
  if (report.end != RunEnd::kDone) return kExitNotRun;
  return report.failed_rows > 0 || report.unread_places > 0 ? kExitRowsFailed : kExitDone;
}

}  // namespace kovalt::cli
