// Cabinets as the base or the comparison folder of kovalt-cli runs: extraction with times and
// contents, additions that keep what the cabinet held, hostile names, and files that are no
// cabinets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "core/cab/cab_test_support.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::CliResult;
using test::FileTree;
using test::RunCli;

// An even second: a DOS time keeps it exactly.
constexpr std::int64_t kT = 1700000000;

// Returns the modification time in whole seconds as stat reports it, or -1 when stat fails, so a
// missing file fails the equality checks below instead of throwing.
std::int64_t ModifiedAt(const stdfs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// Each search restarts one character past the last match, so overlapping matches count: "aaa"
// holds "aa" twice.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

class CliCabTest : public ::testing::Test {
 protected:
  // --yes answers the confirmation, so no prompt waits on a terminal. subfolder_ops adds
  // --subfolder-ops, which the cabinet-target test turns off.
  CliResult Sync(const std::string& base, const std::string& compare,
                 bool subfolder_ops = true) {
    std::vector<std::string> args = {"sync", "--base", base, "--compare", compare,
                                     "--subfolders", "--yes"};
    if (subfolder_ops) args.emplace_back("--subfolder-ops");
    return RunCli(args);
  }

  test::TempHome home_;
  test::ScratchFolder work_;
};

TEST_F(CliCabTest, BaseCabinetIsExtractedWithTimesAndContents) {
  const std::string cab = work_ / "set.cab";
  // Entry times step by two seconds because DOS times hold only even seconds, so kT+2, kT+4 and
  // kT+6 survive extraction exactly.
  const std::string big = test::RandomBytes(300000, 5);
  // Names appear both with and without a leading slash, and one has non-ASCII characters. All of
  // them must land as relative paths under out, as the tree check below shows.
  ASSERT_EQ(test::WriteMemSet(cab,
                              {{"a.txt", "alpha", kT},
                               {"/sub/b.txt", "beta", kT + 2},
                               {"/sub/deep/表.txt", "hyou", kT + 4},
                               {"/big.bin", big, kT + 6}},
                              100000),  // a set of several cabinets
            CabStatus::kOk);
  const stdfs::path out = work_.Path() / "out";
  stdfs::create_directory(out);
  // The cabinet set is the base and the empty folder is the target, so every entry is extracted.
  const CliResult result = Sync(cab, out.string());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(test::SameTree(test::TreeOf(out), {{"a.txt", "alpha"},
                                                {"sub/b.txt", "beta"},
                                                {"sub/deep/表.txt", "hyou"},
                                                {"big.bin", big}}));
  // The times must match to the second, which checks that they are set after the contents are
  // written.
  EXPECT_EQ(ModifiedAt(out / "a.txt"), kT);
  EXPECT_EQ(ModifiedAt(out / "sub/b.txt"), kT + 2);
  EXPECT_EQ(ModifiedAt(out / "sub/deep/表.txt"), kT + 4);
  EXPECT_EQ(ModifiedAt(out / "big.bin"), kT + 6);
}

TEST_F(CliCabTest, SyncIntoACabinetKeepsItsOtherFilesAndSavesTheOldSet) {
  const std::string cab = work_ / "target.cab";
  // b.txt exists only in the cabinet, so a sync, which adds and replaces but does not delete, must
  // keep it.
  ASSERT_EQ(test::WriteMemSet(cab, {{"a.txt", "old a", kT}, {"b.txt", "b", kT}}, 0),
            CabStatus::kOk);
  test::TreeBuilder base;
  // a.txt is 60 seconds newer than the cabinet's copy and must replace it. c.txt and sub/d.txt are
  // new.
  base.File("a.txt", kT + 60, "new a").File("c.txt", kT, "c").File("sub/d.txt", kT, "d");
  // A cabinet has no folders to make: sub/d.txt goes in without subfolder operation.
  const CliResult result = Sync(base.Root().string(), cab, /*subfolder_ops=*/false);
  ASSERT_EQ(result.status, 0) << result.err;

  const FileTree wanted = {{"a.txt", "new a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"sub/d.txt", "d"}};
  CabSetReader reader;
  ASSERT_EQ(reader.Open(cab), CabStatus::kOk);
  // Four entries and not five shows that a.txt was replaced in place rather than appended as a
  // second entry of the same name.
  EXPECT_EQ(reader.Entries().size(), wanted.size());  // each name once
  EXPECT_TRUE(test::SameTree(test::ReadBack(cab), wanted));
  // The set as it was before the run is kept beside the target under the -sav0 name, with the old
  // a.txt.
  EXPECT_TRUE(test::SameTree(test::ReadBack(work_ / "target-sav0.cab"),
                             {{"a.txt", "old a"}, {"b.txt", "b"}}));
  // The external tools are checked only where they are installed; otherwise the cabinet is judged
  // by the project's own reader alone.
  if (test::HaveCabTools()) {
    EXPECT_EQ(test::RunTool({test::kCabextract, "-t", cab}).status, 0);
    EXPECT_TRUE(test::SameTree(test::ExtractWith(test::kSevenZip, cab), wanted));
  }

  // Nothing new: the next run leaves the cabinet as it is, and saves no copy.
  struct stat before {};
  ASSERT_EQ(::stat(cab.c_str(), &before), 0);
  const CliResult again = Sync(base.Root().string(), cab, /*subfolder_ops=*/false);
  ASSERT_EQ(again.status, 0) << again.err;
  struct stat after {};
  ASSERT_EQ(::stat(cab.c_str(), &after), 0);
  // The same inode shows the cabinet was neither rewritten nor replaced when nothing differed.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(stdfs::exists(work_ / "target-sav1.cab"));
}

TEST_F(CliCabTest, HostileNamesInABaseCabinetWriteNothingOutsideTheDestination) {
  const std::string cab = work_ / "hostile.cab";
  ASSERT_EQ(test::WriteMemSet(cab,
                              {{"xxxx", "one"}, {"/yyyy/x", "two"}, {"/a/zz/zz/x", "three"},
                               {"ok.txt", "four"}},
                              0),
            CabStatus::kOk);
  // The raw bytes are patched so the cabinet holds names the writer would not produce.
  std::string bytes = test::FileText(cab);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"xxxx", "..\\x"}, {"yyyy\\x", "\\etc\\x"}, {"a\\zz\\zz\\x", "a\\..\\..\\x"}}) {
    // The terminating NUL in the search keeps the match on a whole stored name.
    const std::size_t at = bytes.find(from + '\0');
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, to.size(), to);
  }
  test::PutFile(cab, bytes);
  // out sits two levels down, so a name climbing one or two levels would land inside work_, where
  // the tree check below would catch it.
  const stdfs::path out = work_.Path() / "deep" / "out";
  stdfs::create_directories(out);

  const CliResult result = Sync(cab, out.string());
  // The whole scratch folder must hold only the patched cabinet and the one harmless entry. The
  // run's status is not checked, only what it wrote.
  EXPECT_TRUE(test::SameTree(test::TreeOf(work_.Path()),
                             {{"hostile.cab", bytes}, {"deep/out/ok.txt", "four"}}))
      << result.err;
  // "\\etc\\x" is absolute, so it must not reach the real /etc.
  EXPECT_FALSE(stdfs::exists("/etc/x"));
}

// Entries cannot be deleted from a cabinet: the rows say so and the cabinet stays.
TEST_F(CliCabTest, DeleteFailsTheCabinetRowsAndLeavesItAlone) {
  const std::string cab = work_ / "target.cab";
  // gone.txt is only in the cabinet, so a delete run would remove it, and that removal cannot be
  // done.
  ASSERT_EQ(test::WriteMemSet(cab, {{"a.txt", "a", kT}, {"gone.txt", "g", kT}}, 0),
            CabStatus::kOk);
  const std::string bytes = test::FileText(cab);
  test::TreeBuilder base;
  base.File("a.txt", kT, "a");
  const CliResult result =
      RunCli({"delete", "--base", base.Root().string(), "--compare", cab, "--yes"});
  // Status 1 is expected with the row message 削除失敗。 and a byte-for-byte unchanged cabinet.
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find("削除失敗。"), std::string::npos) << result.out;
  EXPECT_EQ(test::FileText(cab), bytes);
}

TEST_F(CliCabTest, AFileThatIsNoCabinetStopsTheRunWithOneMessage) {
  const std::string cab = work_ / "text.cab";
  test::PutFile(cab, "just text");
  test::TreeBuilder other;
  other.File("a.txt", kT, "a");
  // The same non-cabinet file is tried first as the base and then as the comparison.
  for (const bool as_base : {true, false}) {
    SCOPED_TRACE(as_base ? "base" : "comparison");
    const CliResult result =
        as_base ? Sync(cab, other.Root().string()) : Sync(other.Root().string(), cab);
    EXPECT_EQ(result.status, 3) << result.err;
    // The message must appear exactly once in the error output, not once per step that touched the
    // file.
    EXPECT_EQ(Count(result.err, cab + "はキャビネットファイルではありません。"), 1u) << result.err;
    EXPECT_EQ(test::FileText(cab), "just text");
    EXPECT_TRUE(test::SameTree(test::TreeOf(other.Root()), {{"a.txt", "a"}}));
  }
}

}  // namespace
}  // namespace kovalt
