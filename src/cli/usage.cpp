#include "cli/usage.h"

#include <string>

#include "cli/set_options.h"
#include "cli/text_wrap.h"

namespace kovalt::cli {

void WriteUsage(std::ostream& out) {
  out << R"(Usage:
  kovalt-cli new SET.kvt --base DIR --compare DIR [--compare DIR ...] [set options] [--force]
  kovalt-cli show SET.kvt [--json]
  kovalt-cli compare      (SET.kvt | --base DIR --compare DIR ...) [set options] [--json] [--save]
  kovalt-cli sync         (SET.kvt | --base DIR --compare DIR ...) [set options] [--delete]
                          [--make-folders] [--yes] [--json]
  kovalt-cli delete-check (SET.kvt | --base DIR --compare DIR ...) [set options] [--json] [--save]
  kovalt-cli delete       (SET.kvt | --base DIR --compare DIR ...) [set options] [--yes] [--json]
  kovalt-cli list-compare SET.kvt [--rows LIST] [--json] [--save]
  kovalt-cli list-sync    SET.kvt [--rows LIST] [--yes] [--json] [--save]
  kovalt-cli csv          (SET.kvt | --base DIR --compare DIR ...) [set options] OUT.csv
  kovalt-cli settings     [list | get KEY | set KEY VALUE] [--json] [--yes]
  kovalt-cli batch        FILE.kvs [--yes] [--json]
  kovalt-cli demo | --help | --version

Commands:
  new           write a settings file for the folders and options
  show          print a settings file's sync set (every member with --json)
  compare       compare the base folder with each comparison folder and print the list
  sync          copy update targets (and missing entries) to the comparison folders
  delete-check  list what the comparison folders hold and the base folder does not
  delete        remove those entries (incremental delete)
  list-compare  look each row of a list saved with --save up again, without listing the
                folders, and refresh it (a file gone is missing now)
  list-sync     carry out the action of each row of a saved list; a row whose files changed
                since the compare is left alone ("比較後に変更されたため未処理。")
  csv           compare, then write the list as CSV
  batch         run the rows of a batch file one after the other: each settings row's run
                on its settings file, and the events between them (connect, disconnect,
                CSV output, wait, shutdown); the batch ends at a settings file that cannot
                be opened, a failed dial or a run that is refused or stopped
  demo          compare, synchronise and compare again two generated folders
  settings      every global setting (Kovalt.conf and kovalt.ini) with its value, default and
                what it does; get prints one value, set checks and stores one as the desktop
                program's settings dialogs do (KEY or SECTION/KEY, e.g. ATTRIBUTE)

Options:
  --json        print the list (or the set, or the settings) as one JSON object
  --sizes       add the two size columns to the table
  --save        keep the resulting list in SET.kvt as a saved (edited) list, with its times
  --rows LIST   list-compare, list-sync: only the saved rows of these numbers (as show numbers
                them: 3,5-9); list-sync then asks nothing, as the row action does
  --yes         answer every question with the choice that lets the run go on (settings set
                pathSub: copy the settings files into the new data folder)
  --quiet       no progress line and no notes on stderr
  --force       new: replace an existing settings file
  --delete      sync: then remove what the base folder lacks (an incremental delete), over
                the same listing of the folders, so the trees are read once
  --make-folders
                sync: first make the comparison folders that do not exist (asks first)

Set options (with SET.kvt they change this run only, unless --save writes the set back):
)";
  for (const SetOptionSpec& def : SetOptionSpecs()) {
    std::string head = "  " + std::string(def.name);
    if (!def.value_name.empty()) head += " " + std::string(def.value_name);
    if (head.size() < 26) head.resize(26, ' ');
    else head += "\n" + std::string(26, ' ');
    out << head << WrapText(def.help, 26, 26) << '\n';
  }
  out << R"(
A LIST is entries separated by commas, or one entry for each time the option is given: the
values of an option given several times add up (--name-only '^x{1,2}' --name-only rep). A
--name-only value that begins with ^ is one regular expression, taken whole with its commas;
give each regular expression with an option of its own.

Questions: asked on the terminal when standard input is one. Otherwise --yes answers them
with the choice that lets the run go on; without --yes a run that changes files is refused,
and questions during a run take the choice that changes nothing further (logged).
Ctrl+C stops the run as the stop command does; a second Ctrl+C exits at once.
In a batch, a row's confirm value decides whether its run asks: a row without it runs
without asking; with it, the run asks as above.

Exit status: 0 done (or nothing to do), 1 some rows failed or were skipped,
2 wrong usage or unreadable input, 3 the run could not start, was refused or stopped.
For batch: 1 also when a CSV or shutdown row failed; 3 when the batch ended early or was
stopped.
)";
}

}  // namespace kovalt::cli
