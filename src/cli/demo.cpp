/*
 * Builds a temporary base and comparison folder pair whose files have chosen ages, then runs
 * compare, synchronise and compare again through the same set-building and run functions the
 * commands use, printing each step's list. File times are set against kNow, which is floored to
 * whole seconds, so each file's age decides which side counts as newer. Rows are counted after
 * every step, and the exit status rests only on the rows the last compare still marks for action
 * without an outcome.
 */
#include "cli/demo.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cli_environment.h"
#include "cli/exit_status.h"
#include "cli/list_output.h"
#include "cli/run_session.h"
#include "cli/set_source.h"
#include "platform/fs/user_folders.h"

namespace kovalt::cli {
namespace {

namespace stdfs = std::filesystem;

// Whole seconds, as comparisons use them.
const stdfs::file_time_type kNow =
    std::chrono::floor<std::chrono::seconds>(stdfs::file_time_type::clock::now());

// Creates the parent folders, writes text, then sets the modification time to age hours before
// kNow; for example, hours(48) makes the comparison readme.txt two days old against the base
// copy's one hour.
void WriteFile(const stdfs::path& p, const std::string& text, std::chrono::hours age) {
  stdfs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  // This must follow the write, because writing stamps the file with the current time.
  stdfs::last_write_time(p, kNow - age);
}

// kind is the run kind handed to RunSet; title is only printed in the command line shown.
struct DemoStep {
  const char* title;
  Command command;
  int kind;
};

}  // namespace

int RunDemo(std::ostream& out, std::ostream& err) {
  const CliEnvironment env = LoadEnvironment();
  out << "Kovalt " << KOVALT_VERSION << " demo\n";
  out << "Data folder: " << env.data.folder.string() << "\n\n";

  fs::PrivateTempFolder temp;
  const stdfs::path base = temp.Path() / "基準";
  const stdfs::path comp = temp.Path() / "比較A";
  using std::chrono::hours;
  // Each group sets up a case: readme.txt newer in the base, same.dat equal on both sides,
  // newer.txt newer in the comparison folder, obsolete.log only in the comparison folder, and
  // base-only files, one in a subfolder and one with a space in its name.
  WriteFile(base / "readme.txt", "new text", hours(1));
  WriteFile(comp / "readme.txt", "old", hours(48));
  WriteFile(base / "docs/報告書.txt", "report", hours(2));
  WriteFile(base / "my notes.txt", "a name with a space", hours(3));
  WriteFile(base / "same.dat", "same", hours(5));
  WriteFile(comp / "same.dat", "same", hours(5));
  WriteFile(comp / "newer.txt", "edited at the destination", hours(1));
  WriteFile(base / "newer.txt", "original", hours(30));
  WriteFile(comp / "obsolete.log", "gone from the base", hours(100));

  out << "Base folder:       " << base.string() << "/\n";
  out << "Comparison folder: " << comp.string() << "/\n";

  CliOptions options;
  options.base = base.string();
  options.compare = {comp.string()};
  // Both subfolder options are flags, so they take empty values.
  options.set_options = {{"--subfolders", ""}, {"--subfolder-ops", ""}};
  // No one is asked in a demo: the synchronise is confirmed as with --yes, and the answer is
  // printed in order with the lists.
  TerminalFrontEnd front_end({.terminal = false, .assume_yes = true, .progress = false}, out);

  static constexpr DemoStep kSteps[] = {
      {"compare", Command::kCompare, kRunCompare},
      {"sync --yes", Command::kSync, kRunSynchronise},
      {"compare", Command::kCompare, kRunCompare},
  };
  // copied adds up over all steps but grows only on the synchronise step; left_to_copy is reset at
  // each step, so after the loop it holds the final compare's count.
  std::size_t copied = 0;
  std::size_t left_to_copy = 0;
  for (const DemoStep& step : kSteps) {
    out << "\n$ kovalt-cli " << step.title << " --base 基準 --compare 比較A --subfolders "
        << "--subfolder-ops\n";
    options.command = step.command;
    // A new set is made from the options for each step, with the command switched first.
    SetSource source = MakeCommandSet(options, env);
    if (!source.set) {
      err << "kovalt-cli: " << source.error << '\n';
      return kExitUsage;
    }
    SyncSet& set = *source.set;
    const RunReport report = RunSet(step.kind, set, env, front_end, out);
    if (report.end != RunEnd::kDone) {
      err << "kovalt-cli: " << report.message << '\n';
      return ExitStatusOf(report);
    }
    WriteList(out, set, ShownRows(set), {.json = false, .sizes = false, .size_mode = 0});
    left_to_copy = 0;
    for (const CResultRow& row : set.doc.rows) {
      // A row counts as copied when its outcome has the done bit, and only on the synchronise
      // step.
      if (step.kind == kRunSynchronise && (row.action_code & kOutcomeDone) != 0) ++copied;
      // This is a row with its action bit set and no outcome bits: planned but not carried out.
      if ((row.action_code & kActionBit) != 0 && (row.action_code & kOutcomeBits) == 0) {
        ++left_to_copy;
      }
    }
  }
  out << "\nobsolete.log stays in 比較A: only an incremental delete (kovalt-cli delete) removes "
         "what the base folder no longer has.\n";
  // Because of the reset at each step, this tests only the final compare.
  if (left_to_copy != 0) {
    out << "Demo failed: the second compare still finds " << left_to_copy
        << " entries to copy.\n";
    return kExitRowsFailed;
  }
  out << "Demo done: the synchronisation copied " << copied
      << " entries and the second compare finds nothing left to copy.\n";
  return kExitDone;
}

}  // namespace kovalt::cli
