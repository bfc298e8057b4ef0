// Folders that cannot be listed, or only in part: a run leaves what lies below them alone and
// says so, and the rest of the tree is still synchronised.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "fs_fixture.h"
#include "json_reader.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::CliLaunch;
using test::CliResult;
using test::RunCli;

constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
constexpr int kBigFiles = 3000;

// Long names, so that the folder takes several listing calls of 32 KB each.
std::string BigName(int i) {
  return "big/an-entry-with-a-name-long-enough-to-fill-the-listing-" + std::to_string(i) +
         ".txt";
}

// Number of listing calls that return records, with the buffer size the scan uses.
int ListingCalls(const stdfs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  alignas(dirent64) char buffer[32768];
  int calls = 0;
  while (::getdents64(fd, buffer, sizeof buffer) > 0) ++calls;
  ::close(fd);
  return calls;
}

// Every file below the folder that holds the text.
bool AnyFileHolds(const stdfs::path& folder, const std::string& text) {
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && test::ReadAll(entry.path()).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

enum class Side { kBase, kComparison };

void PrintTo(Side side, std::ostream* out) {
  *out << (side == Side::kBase ? "Base" : "Comparison");
}

// big/ holds the same 3000 files on both sides; the comparison folder's copy has newer files
// and files the base lacks, which a listing cut short on either side would expose to the
// overwrite or the delete. other/ needs an ordinary synchronise.
class CliDamagedFolderTest : public ::testing::TestWithParam<Side> {
 protected:
  CliDamagedFolderTest() {
    for (int i = 0; i < kBigFiles; ++i) {
      base_.File(BigName(i), kT, "base " + std::to_string(i));
      if (i % 30 == 0) {
        comp_.File(BigName(i), kT + 3600, "newer at the comparison folder");
      } else {
        comp_.File(BigName(i), kT, "base " + std::to_string(i));
      }
    }
    for (int i = 0; i < 50; ++i) comp_.File("big/only-here-" + std::to_string(i) + ".txt", kT);
    base_.File("other/new.txt", kT, "new").File("other/changed.txt", kT + 60, "changed");
    comp_.File("other/changed.txt", kT, "old");
  }

  test::TempHome home_;
  test::TreeBuilder base_, comp_;
};

TEST_P(CliDamagedFolderTest, SyncWithDeleteLeavesTheFolderAloneAndNamesIt) {
  const test::TreeBuilder& damaged = GetParam() == Side::kBase ? base_ : comp_;
  // The fault must hit a call that still had records to give.
  ASSERT_GE(ListingCalls(damaged.Path("big")), 3);
  const test::TreeSnapshot before = test::Snapshot(comp_.Path("big"));

  const char* asan = std::getenv("ASAN_OPTIONS");
  CliLaunch launch;
  launch.env = {"LD_PRELOAD=" KOVALT_GETDENTS_FAULT_PATH,
                "KOVALT_TEST_FAIL_DIR=" + damaged.Root().filename().string() + "/big",
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
  const CliResult result = RunCli({"sync", "--base", base_.Root().string(), "--compare",
                                   comp_.Root().string(), "--subfolders", "--subfolder-ops",
                                   "--delete", "--yes", "--log", "31100"},
                                  launch);

  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(test::SnapshotDiff(before, test::Snapshot(comp_.Path("big"))), "");
  EXPECT_TRUE(result.err.find("big") != std::string::npos || AnyFileHolds(home_.Path(), "big"))
      << "the damaged folder is named neither on stderr nor in the log: " << result.err;
  EXPECT_EQ(test::ReadAll(comp_.Path("other/new.txt")), "new");
  EXPECT_EQ(test::ReadAll(comp_.Path("other/changed.txt")), "changed");
}

INSTANTIATE_TEST_SUITE_P(Sides, CliDamagedFolderTest,
                         ::testing::Values(Side::kBase, Side::kComparison),
                         [](const auto& case_info) {
                           return ::testing::PrintToString(case_info.param);
                         });

// A folder the user may not enter, for a run as that user (root enters every folder).
TEST(CliUnreadableFolderTest, FolderTheUserCannotEnterIsAFailedRowAndIsNotMade) {
  if (!test::IsRoot()) GTEST_SKIP() << "needs root to run kovalt-cli as another user";
  test::UserHome home(test::kNobody);
  test::TreeBuilder tree;
  tree.File("base/a.txt", kT, "a")
      .File("base/noenter/x.txt", kT, "x")
      .File("base/noenter/deeper/y.txt", kT, "y")
      .File("base/ok/z.txt", kT, "z")
      .Dir("comp");
  test::ChownTree(tree.Root(), test::kNobody);
  tree.Chmod("base/noenter", 0);

  CliLaunch launch;
  launch.env = home.Env();
  launch.user = test::kNobody;
  const CliResult result =
      RunCli({"sync", "--base", tree.Path("base").string(), "--compare",
              tree.Path("comp").string(), "--subfolders", "--subfolder-ops", "--yes", "--json"},
             launch);

  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_FALSE(stdfs::exists(tree.Path("comp/noenter")));
  EXPECT_EQ(test::ReadAll(tree.Path("comp/a.txt")), "a");
  EXPECT_EQ(test::ReadAll(tree.Path("comp/ok/z.txt")), "z");
  const std::optional<test::Json> list = test::JsonReader::Parse(result.out);
  ASSERT_TRUE(list) << result.out;
  const test::Json* noenter = nullptr;
  for (const test::Json& row : (*list)["rows"].items) {
    if (row["path"].text == "noenter" || row["path"].text == "/noenter") noenter = &row;
  }
  ASSERT_NE(noenter, nullptr) << result.out;
  const std::string outcome = (*noenter)["result"].text + (*noenter)["action"].text;
  EXPECT_TRUE(outcome.find("失敗") != std::string::npos ||
              outcome.find("権限がありません") != std::string::npos)
      << outcome;
}

}  // namespace
}  // namespace kovalt
