// One run of a command on the terminal: the core's run driver does the run; here are Ctrl+C,
// what the terminal is told, and how the run ended as an exit status.
#pragma once

#include <cstddef>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_environment.h"
#include "cli/terminal_front_end.h"
#include "core/run/listing_run.h"
#include "core/syncset/sync_set.h"

namespace kovalt::cli {

// How a command's run ended: the core's ends of a started run, and the starts that came to
// nothing.
enum class RunEnd {
  kDone,           // the run went through (rows may have failed)
  kRefused,        // a confirmation was answered with Cancel, or could not be asked; or the
                   // settings refuse the run
  kNotStarted,     // the worker thread could not be made
  kConnectFailed,  // a folder could not be used; the worker ended at once
  kStopped,        // the stop flag ended the run
  kGuarded,        // an incremental delete left a folder alone: the base listed nothing
};

struct RunReport {
  RunEnd end = RunEnd::kNotStarted;
  // Rows of this run that failed or were skipped, and an archive that could not be completed
  // or that the end-of-run archive step had something to say about.
  std::size_t failed_rows = 0;
  // Places the scan could not read (each named on the error output): the run failed there.
  std::size_t unread_places = 0;
  std::string message;          // why the run did not end as kDone
};

// Runs a run of kind (compare, synchronise, delete check, incremental delete) over set and
// waits for it. An interrupt already counted stops it before it starts. A second interrupt
// while it waits ends the process at once with status 3;
// copies go through temporary files, so no destination is left half-written. Returns how the
// run ended; the rows are in set.doc.rows. listing, when given, carries the folders' listing
// from a synchronise (which leaves it there) to the incremental delete that follows (which
// uses it instead of listing again).
RunReport RunSet(int kind, SyncSet& set, const CliEnvironment& env, TerminalFrontEnd& front_end,
                 std::ostream& err, FolderListing* listing = nullptr);

// The rows a list-driven run (list compare, list synchronise) works through: the row each item
// of the list shows, and the items of a row action (none: every item).
struct ListRunRows {
  std::vector<std::size_t> listed;
  std::optional<std::vector<std::size_t>> selected;
};

// Runs a list-driven run of kind over set's rows as RunSet runs the others.
RunReport RunList(int kind, SyncSet& set, const ListRunRows& rows, const CliEnvironment& env,
                  TerminalFrontEnd& front_end, std::ostream& err);

// Runs the run of a batch row (kinds 0 to 5) over set as RunSet and RunList run theirs; the
// list-driven kinds go through the list as the display filter shows it. confirm is the row's
// confirm value: 0 runs without asking anything, otherwise the run asks as an interactive one
// does, whatever bNoConfirm says.
RunReport RunBatchRow(int kind, bool confirm, SyncSet& set, const CliEnvironment& env,
                      TerminalFrontEnd& front_end, std::ostream& err);

// Returns the exit status of a run: 0 done, 1 some rows failed or were skipped, 3 the run
// could not start, was refused or was stopped.
int ExitStatusOf(const RunReport& report);

}  // namespace kovalt::cli
