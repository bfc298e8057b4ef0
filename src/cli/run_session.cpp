/*
 * Wraps a RunDriver in what a terminal command needs. RunSet, RunList and RunBatchRow all reach
 * RunKind and differ only in the listing, rows and confirm value they pass. RunKind prepares the
 * run, applies confirm and the list, starts it between the front end's BeginRun and EndRun, and
 * waits while watching for a second interrupt. It then turns the driver's result into a RunReport
 * and lines on err. ExitStatusOf maps that report to the process status.
 */
#include "cli/run_session.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/list_output.h"
#include "cli/terminal_text.h"
#include "core/run/run_driver.h"
#include "core/param/run_flags.h"

namespace kovalt::cli {
namespace {

// How often the waiting thread wakes to check for a second interrupt while the worker runs.
constexpr auto kInterruptPoll = std::chrono::milliseconds(50);

RunReport RunKind(int kind, SyncSet& set, const CliEnvironment& env, TerminalFrontEnd& front_end,
                  std::ostream& err, FolderListing* listing, const ListRunRows* rows,
                  std::optional<bool> confirm = std::nullopt);

RunReport Ended(RunEnd end, std::string message) {
  RunReport report;
  report.end = end;
  report.message = std::move(message);
  return report;
}

}  // namespace

RunReport RunSet(int kind, SyncSet& set, const CliEnvironment& env, TerminalFrontEnd& front_end,
                 std::ostream& err, FolderListing* listing) {
  return RunKind(kind, set, env, front_end, err, listing, nullptr);
}

RunReport RunList(int kind, SyncSet& set, const ListRunRows& rows, const CliEnvironment& env,
                  TerminalFrontEnd& front_end, std::ostream& err) {
  return RunKind(kind, set, env, front_end, err, nullptr, &rows);
}

RunReport RunBatchRow(int kind, bool confirm, SyncSet& set, const CliEnvironment& env,
                      TerminalFrontEnd& front_end, std::ostream& err) {
  // Only the list-driven kinds need rows; the others pass none, as RunSet does, but still pass the
  // row's confirm value.
  if (kind != kRunListCompare && kind != kRunListSync) {
    return RunKind(kind, set, env, front_end, err, nullptr, nullptr, confirm);
  }
  ListRunRows rows;
  // selected stays empty, so the run covers every listed item.
  rows.listed = ShownRows(set);
  return RunKind(kind, set, env, front_end, err, nullptr, &rows, confirm);
}

namespace {

RunReport RunKind(int kind, SyncSet& set, const CliEnvironment& env, TerminalFrontEnd& front_end,
                  std::ostream& err, FolderListing* listing, const ListRunRows* rows,
                  std::optional<bool> confirm) {
  InterruptGuard interrupts;  // before the confirmation: Ctrl+C there refuses the run

  CSyncParam param;
  PendingRows pending;
  param.front_end = &front_end;
  param.pending_rows = &pending;
  RunDriver run(param);
  // A refusal keeps the driver's own reason; any result other than started or refused counts as a
  // failure to start.
  switch (run.Prepare(kind, set, env.settings, env.data, std::time(nullptr))) {
    case RunStartResult::kStarted:
      break;
    case RunStartResult::kRefused:
      return Ended(RunEnd::kRefused, std::string(run.RefusalText()));
    default:
      return Ended(RunEnd::kNotStarted, std::string(kSystemErrorText));
  }
  if (confirm) run.SetConfirm(*confirm);
  if (rows != nullptr) run.SetList(rows->listed, rows->selected);
  // An interrupt that came before this run (after the synchronise that an incremental delete
  // follows, say) stops it before it starts.
  if (g_bStop.load() != 0) return Ended(RunEnd::kStopped, "the run was stopped before its start");
  front_end.BeginRun(param);
  const RunStartResult started = run.Start(listing);
  if (started != RunStartResult::kStarted) front_end.EndRun();  // param goes with this scope
  switch (started) {
    case RunStartResult::kStarted:
      break;
    case RunStartResult::kCancelled:
      // A cancel is reported as a refusal; when the front end cannot ask, the message names --yes
      // as the way to confirm.
      return Ended(RunEnd::kRefused,
                   front_end.CannotAsk()
                       ? "the run changes files and needs a confirmation, but standard input "
                         "is not a terminal: nothing was changed (add --yes to confirm)"
                       : "the run was cancelled: nothing was changed");
    default:
      return Ended(RunEnd::kNotStarted, std::string(kSystemErrorText));
  }
  {
    // Interrupts now reach the worker, whose question on the terminal they end.
    InterruptsToOtherThreads mask;
    // WaitFor returns true once the worker has ended; until then, each 50 ms poll checks for a
    // second interrupt.
    while (!run.WaitFor(kInterruptPoll)) {
      if (SecondInterrupt()) {
        front_end.EndRun();
        err << "kovalt-cli: stopped at once (second interrupt)\n" << std::flush;
        // std::_Exit ends the process without running destructors or atexit handlers, so the front
        // end's EndRun is called by hand first.
        std::_Exit(kExitNotRun);
      }
    }
  }
  const RunResult result = run.Finish();
  front_end.EndRun();
  // What the end-of-run archive step said (failures and notes) is shown as well as logged.
  for (const std::string& line : result.archive_lines) {
    err << "kovalt-cli: " << TerminalText(line) << '\n';
  }

  // Each core end other than done becomes the report end of the same name with its own message; no
  // rows are counted for those ends.
  switch (result.end) {
    case kovalt::RunEnd::kConnectFailed:
      return Ended(RunEnd::kConnectFailed, "the run could not start: a folder cannot be used");
    case kovalt::RunEnd::kStopped:
      return Ended(RunEnd::kStopped, "the run was stopped before its end");
    case kovalt::RunEnd::kGuarded:
      return Ended(RunEnd::kGuarded,
                   "the base folder listed nothing, so no comparison folder was emptied");
    case kovalt::RunEnd::kDone:
      break;
  }
  RunReport report;
  report.end = RunEnd::kDone;
  if (!param.unread_places.empty()) {
    // At most 20 unread places are named: with 25, twenty lines name them and one line says 5
    // more.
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
  if (!result.archives_complete) {
    err << "kovalt-cli: an archive of this run could not be completed; the run log says why\n";
  }
  report.failed_rows = result.failed_rows;
  // An archive that could not be completed, or any line from the archive step, adds one failed
  // row, so the status becomes kExitRowsFailed even when every row went through.
  if (!result.archives_complete || !result.archive_lines.empty()) ++report.failed_rows;
  return report;
}

}  // namespace

int ExitStatusOf(const RunReport& report) {
  // Any end but done means the run did not happen as asked; otherwise, failed rows and unread
  // places each mark a partial run.
  if (report.end != RunEnd::kDone) return kExitNotRun;
  return report.failed_rows > 0 || report.unread_places > 0 ? kExitRowsFailed : kExitDone;
}

}  // namespace kovalt::cli
