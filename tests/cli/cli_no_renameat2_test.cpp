// A kernel without renameat2 (old kernels, some sandboxes): new files are still put in place,
// where the rename that refuses to replace anything is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli_process.h"
#include "fs_fixture.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// The copies that rely on that rename are those out of an archive read through its target.
TEST(CliNoRenameat2Test, FilesOutOfAnArchiveArePutInPlace) {
  test::TempHome home;
  test::TreeBuilder base;
  test::TreeBuilder comp;
  base.File("new.txt", kT, "new").File("sub/deeper.txt", kT, "deeper").File("old.txt", kT + 60,
                                                                               "newer");
  comp.File("old.txt", kT, "older");
  const std::string archive = (home.Path() / "base.lzh").string();
  const test::CliResult made =
      test::RunCli({"sync", "--base", base.Root().string(), "--compare", archive,
                    "--subfolders", "--subfolder-ops", "--yes"});
  ASSERT_EQ(made.status, 0) << made.err;

  const char* asan = std::getenv("ASAN_OPTIONS");
  test::CliLaunch launch;
  launch.env = {"LD_PRELOAD=" KOVALT_RENAMEAT2_MISSING_PATH,
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
  const test::CliResult result =
      test::RunCli({"sync", "--base", archive, "--compare", comp.Root().string(),
                    "--subfolders", "--subfolder-ops", "--yes"},
                   launch);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::ReadAll(comp.Path("new.txt")), "new");
  EXPECT_EQ(test::ReadAll(comp.Path("sub/deeper.txt")), "deeper");
  EXPECT_EQ(test::ReadAll(comp.Path("old.txt")), "newer");
}

}  // namespace
}  // namespace kovalt
