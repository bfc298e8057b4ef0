/*
 * Runs kovalt-cli with command lines that are wrong in one way each and checks that every one
 * exits with status 2, writes nothing to standard output and names the fault on the error stream.
 * A second test checks that --help mentions every entry of the set-option table and that --version
 * prints the program name and version.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/set_options.h"
#include "cli_process.h"
#include "support/temp_home.h"

namespace kovalt {
namespace {

using test::RunCli;

// message is matched as a substring of the error output, so a distinctive piece is enough and the
// rest of the wording can change.
struct UsageCase {
  std::vector<std::string> args;
  std::string message;  // a piece of the error output
};

TEST(CliUsageTest, WrongCommandLinesExitWith2AndSayWhatIsWrong) {
  test::TempHome home;
  const std::vector<std::string> folders = {"--base", "/tmp", "--compare", "/tmp"};
  // Builds the command, then --base /tmp --compare /tmp, then the extras. For example,
  // with_folders("compare", {"--bogus"}) gives compare --base /tmp --compare /tmp --bogus, so the
  // folders are valid and the extra argument is the only fault.
  auto with_folders = [&](std::string command, std::vector<std::string> more) {
    std::vector<std::string> args{std::move(command)};
    args.insert(args.end(), folders.begin(), folders.end());
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // The first case passes no arguments at all. Cases without with_folders leave out or break a
  // folder option themselves, so that fault is the one reported.
  const UsageCase cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command: frobnicate"},
      {{"compare", "--base", "/tmp"}, "needs at least one --compare DIR"},
      {{"sync", "--compare", "/tmp"}, "needs --base DIR"},
      {with_folders("compare", {"set.kvt"}), "either a settings file or --base/--compare"},
      {with_folders("compare", {"--bogus"}), "unknown option: --bogus"},
      {{"compare", "--base"}, "--base needs a value"},
      {with_folders("compare", {"--save"}), "--save needs a settings file"},
      {{"sync", "set.kvt", "--save"}, "--save is not an option of sync"},
      {{"show", "set.kvt", "--subfolders"}, "--subfolders is not an option of show"},
      {with_folders("csv", {}), "csv needs the output file"},
      {{"list-sync"}, "list-sync needs a settings file"},
      {with_folders("compare", {"--subfolders=1"}), "--subfolders takes no value"},
      // Values are checked against the option's table row before anything runs.
      {with_folders("compare", {"--method", "7"}), "--method 7: takes 0, 1, 2 or 3"},
      {with_folders("compare", {"--method=x"}), "--method x: takes 0, 1, 2 or 3"},
      {with_folders("compare", {"--hash-limit", "2K"}), "takes 1K, 10K, 50K"},
      {with_folders("compare", {"--log", "3000"}), "--log 3000: takes five digits"},
      {with_folders("compare", {"--log", "50000"}), "--log 50000: takes five digits"},
      {with_folders("compare", {"--log-name", "a/b.txt"}), "takes a file name"},
      {with_folders("compare", {"--ext-only", ",,"}), "needs at least one entry"},
      {with_folders("compare", {"--unchecked", "B"}), "comparison folder, A to A"},
      {with_folders("compare", {"--backup-location", "3"}), "takes 0, 1 or 2"},
      // A blank folder would be made absolute as a folder named " " in the working folder.
      {{"compare", "--base", "/tmp", "--compare", ""}, "--compare: an empty folder name"},
      {{"compare", "--base", "/tmp", "--compare", " "}, "--compare: a blank folder name"},
      {{"compare", "--base", " \t", "--compare", "/tmp"}, "--base: a blank folder name"},
      {{"compare", "--base", "/tmp", "--compare", "\u3000"}, "--compare: a blank folder name"},
  };
  for (const UsageCase& c : cases) {
    const test::CliResult result = RunCli(c.args);
    std::string shown;
    // Joins the arguments with trailing spaces so that a failing expectation shows the command
    // line; the no-argument case shows as empty.
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(result.status, 2) << shown;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << shown << "\n" << result.err;
    // A usage error writes to the error stream only, so standard output must stay empty for every
    // case.
    EXPECT_TRUE(result.out.empty()) << shown;
  }
}

TEST(CliUsageTest, HelpListsEverySetOptionAndVersionNamesTheProgram) {
  const test::CliResult help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  // Each option name only has to appear somewhere in the help text; a name that is part of a
  // longer name would also pass.
  for (const cli::SetOptionSpec& def : cli::SetOptionSpecs()) {
    EXPECT_NE(help.out.find(def.name), std::string::npos) << def.name;
  }
  // How a regular expression with a comma is given.
  EXPECT_NE(help.out.find("--name-only '^x{1,2}' --name-only rep"), std::string::npos);
  const test::CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  // An exact match, trailing newline included, against the KOVALT_VERSION macro the test is built
  // with.
  EXPECT_EQ(version.out, std::string("kovalt-cli ") + KOVALT_VERSION + "\n");
}

}  // namespace
}  // namespace kovalt
