// A synchronise into an empty folder gives a copy that rsync finds nothing to change in: file
// and folder permissions, owners and times, folder times set after the folder was filled.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli_process.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr std::int64_t k2001 = 978350400;  // 2001-01-01 12:00 UTC

// Runs a shell command and returns its output and error output.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "popen failed";
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  ::pclose(pipe);
  return text;
}

TEST(CliFolderAttributesTest, SyncIntoAnEmptyFolderKeepsModesAndTimes) {
  if (Output("command -v rsync").empty()) GTEST_SKIP() << "rsync is not installed";
  test::TempHome home;
  test::TreeBuilder base, comp;
  base.File("private/secret.txt", kT, "s")
      .File("group/shared.txt", kT + 1, "g")
      .File("old/a.txt", k2001, "a")
      .File("old/b.bin", k2001 + 7, "b")
      .File("old/nested/deeper/c.txt", k2001 + 60, "c")
      .File("modes/exec.sh", kT, "#!/bin/sh\n")
      .File("modes/readonly.txt", kT, "r")
      .File("modes/mine.txt", kT, "m")
      .File("top.txt", kT, "t");
  base.Chmod("modes/exec.sh", 0755).Chmod("modes/readonly.txt", 0444);
  base.Chmod("modes/mine.txt", 0600).Chmod("top.txt", 0640);
  // Folder times last: filling a folder changes its time.
  base.Time("old/nested/deeper", k2001 + 120).Time("old/nested", k2001 + 180);
  base.Time("old", k2001).Time("modes", kT + 5);
  base.Chmod("private", 0700).Time("private", kT + 10);
  base.Chmod("group", 0750).Time("group", kT + 20);

  const test::CliResult result =
      test::RunCli({"sync", "--base", base.Root().string(), "--compare", comp.Root().string(),
                    "--subfolders", "--subfolder-ops", "--yes"});
  ASSERT_EQ(result.status, 0) << result.err;

  std::string report = Output("rsync -rlptgocn --delete -i '" + base.Root().string() + "/' '" +
                              comp.Root().string() + "/'");
  // The roots are the user's own folders, not entries of the run: their times may differ.
  const std::string root_line = ".d..t...... ./\n";
  if (report.rfind(root_line, 0) == 0) report.erase(0, root_line.size());
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace kovalt
