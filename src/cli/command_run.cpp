#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "cli/cli_environment.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/list_output.h"
#include "cli/list_save.h"
#include "cli/run_session.h"
#include "cli/set_source.h"
#include "core/app/make_folders.h"
#include "core/log/csv_export.h"
#include "core/run/confirmations.h"
#include "core/param/run_flags.h"
#include "core/syncset/settings_writer.h"

namespace kovalt::cli {
namespace {

int RunKindOf(Command command) {
  switch (command) {
    case Command::kSync:
      return kRunSynchronise;
    case Command::kDeleteCheck:
      return kRunDeleteCheck;
    case Command::kDelete:
      return kRunIncrementalDelete;
    default:
      return kRunCompare;  // compare, and the compare behind csv
  }
}

int ExportList(const std::string& path, const SyncSet& set,
               const std::vector<std::size_t>& shown, const CliEnvironment& env,
               TerminalFrontEnd& front_end, bool quiet, std::ostream& err) {
  const CsvExportView view{set.doc.folders, set.doc.rows, shown, &front_end, &g_bStop};
  const CsvExportOutcome outcome = ExportCsv(view, CsvOrder::kShownRows, path, env.stores.Ini());
  front_end.EndRun();
  switch (outcome.status) {
    case CsvExportStatus::kNothingToWrite:
      if (!quiet) err << "kovalt-cli: the list has no rows: " << path << " was not written\n";
      return kExitDone;
    case CsvExportStatus::kWriteFailed:
      err << "kovalt-cli: " << path << ": cannot be written: " << outcome.error.message()
          << '\n';
      return kExitUsage;
    case CsvExportStatus::kWritten:
      break;
  }
  if (outcome.stopped) {
    err << "kovalt-cli: stopped: " << path << " holds the first " << outcome.rows_written
        << " rows\n";
    return kExitNotRun;
  }
  if (!quiet) err << "kovalt-cli: " << outcome.rows_written << " rows written to " << path << '\n';
  return kExitDone;
}

// sync --delete: the incremental delete after a synchronise that went through, over the
// synchronise's listing. Its rows follow the synchronise's; the report is the worse of the two.
RunReport DeleteAfterSync(RunReport synced, SyncSet& set, const CliEnvironment& env,
                          TerminalFrontEnd& front_end, std::ostream& err,
                          FolderListing& listing) {
  if (synced.end != RunEnd::kDone) return synced;
  RunReport deleted = RunSet(kRunIncrementalDelete, set, env, front_end, err, &listing);
  deleted.failed_rows += synced.failed_rows;
  deleted.unread_places = std::max(deleted.unread_places, synced.unread_places);
  if (deleted.end != RunEnd::kDone) {
    deleted.message = "the synchronise went through; the incremental delete did not: " +
                      deleted.message;
  }
  return deleted;
}

// sync --make-folders: the comparison folders that do not exist are made before the
// synchronise, which then asks its own question. Returns 0 to go on, else the exit status.
int MakeFoldersFirst(SyncSet& set, TerminalFrontEnd& front_end, std::ostream& err) {
  const std::string question = std::string(kMakeFoldersQuestion) + std::string(kAreYouSure);
  if (front_end.Ask(question, "", QuestionButtons::kOkCancel, QuestionIcon::kQuestion) !=
      Answer::kOk) {
    err << "kovalt-cli: "
        << (front_end.CannotAsk()
                ? "making folders needs a confirmation, but standard input is not a terminal: "
                  "nothing was made (add --yes to confirm)"
                : "cancelled: nothing was made")
        << '\n';
    return kExitNotRun;
  }
  const MakeFoldersResult made = MakeComparisonFolders(set.doc.folders,
                                                       set.form.folder_check_boxes != 0);
  for (const std::string& folder : made.made) err << "kovalt-cli: made " << folder << '\n';
  if (!made.ok) {
    err << "kovalt-cli: " << made.message << '\n';
    return kExitNotRun;
  }
  return 0;
}

}  // namespace

int FolderRunCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
  // Held until the output is written: an interrupt after the run has ended must not cut the
  // list of what it did (or make it look killed). Each run has its own guard inside this one.
  InterruptGuard interrupts(InterruptedCalls::kRestart);
  const CliEnvironment env = LoadEnvironment();
  SetSource source = MakeCommandSet(o, env);
  if (!source.set) {
    err << "kovalt-cli: " << source.error << '\n';
    return kExitUsage;
  }
  SyncSet& set = *source.set;

  FrontEndMode mode;
  mode.terminal = ::isatty(STDIN_FILENO) == 1;
  mode.assume_yes = o.yes;
  mode.progress = ::isatty(STDERR_FILENO) == 1 && !o.quiet;
  TerminalFrontEnd front_end(mode, err);
  if (o.make_folders) {
    if (const int status = MakeFoldersFirst(set, front_end, err)) return status;
  }
  FolderListing listing;
  RunReport report = RunSet(RunKindOf(o.command), set, env, front_end, err,
                            o.delete_after ? &listing : nullptr);
  const bool first_run_done = report.end == RunEnd::kDone;
  if (o.delete_after) report = DeleteAfterSync(report, set, env, front_end, err, listing);
  // A run that never started has no rows to show (a synchronise before a refused delete has).
  if (!first_run_done && (report.end == RunEnd::kRefused || report.end == RunEnd::kNotStarted ||
                  report.end == RunEnd::kConnectFailed)) {
    err << "kovalt-cli: " << report.message << '\n';
    return ExitStatusOf(report);
  }

  const std::vector<std::size_t> shown = ShownRows(set);
  if (o.command != Command::kCsv || o.json) {
    WriteList(out, set, shown, {o.json, o.sizes, env.settings.SIZE_MODE});
    out << std::flush;
  }
  if (report.end != RunEnd::kDone) {
    err << "kovalt-cli: " << report.message << '\n';
    if (o.save) err << "kovalt-cli: the list was not saved\n";
    return ExitStatusOf(report);
  }
  if (report.failed_rows > 0) {
    err << "kovalt-cli: " << report.failed_rows << " rows failed or were skipped\n";
  }
  if (o.save) {
    if (const int status = SaveList(*o.set_file, set, shown, o.quiet, err)) return status;
  }
  if (o.command == Command::kCsv) {
    if (const int status = ExportList(o.csv_file, set, shown, env, front_end, o.quiet, err)) {
      return status;
    }
  }
  return ExitStatusOf(report);
}

}  // namespace kovalt::cli
