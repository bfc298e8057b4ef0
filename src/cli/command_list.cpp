#include <unistd.h>

#include "cli/cli_environment.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/list_output.h"
#include "cli/list_save.h"
#include "cli/row_numbers.h"
#include "cli/run_session.h"
#include "cli/set_source.h"
#include "core/param/sync_param.h"

namespace kovalt::cli {

int ListRunCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
  // Held until the output is written, as for the folder runs.
  InterruptGuard interrupts(InterruptedCalls::kRestart);
  const CliEnvironment env = LoadEnvironment();
  // The set as a run reads it: its options (backups, subfolders, copies of missing entries)
  // rule the run, and --save writes them back as they were.
  SetSource source = MakeCommandSet(o, env);
  if (!source.set) {
    err << "kovalt-cli: " << source.error << '\n';
    return kExitUsage;
  }
  SyncSet& set = *source.set;
  const std::size_t count = set.doc.rows.size();
  if (count == 0) {
    err << "kovalt-cli: " << *o.set_file
        << ": holds no saved list (make one with compare or delete-check and --save)\n";
    return kExitUsage;
  }
  // Without --rows the run goes through the list as the display filter shows it; --rows names
  // saved rows by the numbers `show` gives them, whatever the filter shows.
  ListRunRows rows;
  if (o.rows) {
    std::string error;
    std::optional<std::vector<std::size_t>> named = ParseRowNumbers(*o.rows, count, error);
    if (!named) {
      err << "kovalt-cli: " << error << '\n';
      return kExitUsage;
    }
    rows.listed.resize(count);
    for (std::size_t i = 0; i < count; ++i) rows.listed[i] = i;
    rows.selected = std::move(named);
  } else {
    rows.listed = ShownRows(set);
  }

  FrontEndMode mode;
  mode.terminal = ::isatty(STDIN_FILENO) == 1;
  mode.assume_yes = o.yes;
  mode.progress = ::isatty(STDERR_FILENO) == 1 && !o.quiet;
  TerminalFrontEnd front_end(mode, err);
  const int kind = o.command == Command::kListSync ? kRunListSync : kRunListCompare;
  const RunReport report = RunList(kind, set, rows, env, front_end, err);
  if (report.end == RunEnd::kRefused || report.end == RunEnd::kNotStarted ||
      report.end == RunEnd::kConnectFailed) {
    err << "kovalt-cli: " << report.message << '\n';
    return ExitStatusOf(report);
  }

  const std::vector<std::size_t> shown = ShownRows(set);
  WriteList(out, set, shown, {o.json, o.sizes, env.settings.SIZE_MODE});
  out << std::flush;
  if (report.end != RunEnd::kDone) {
    err << "kovalt-cli: " << report.message << '\n';
    if (o.save) err << "kovalt-cli: the list was not saved\n";
    return ExitStatusOf(report);
  }
  if (report.failed_rows > 0) {
    err << "kovalt-cli: " << report.failed_rows
        << " rows failed, were skipped or had changed since the compare\n";
  }
  if (o.save) {
    if (const int status = SaveList(*o.set_file, set, shown, o.quiet, err)) return status;
  }
  return ExitStatusOf(report);
}

}  // namespace kovalt::cli
