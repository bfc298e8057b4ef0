// Runs over ZIP targets: a base archive is extracted into a comparison folder, a comparison
// archive receives the run's files and keeps the rest, hostile names reach nothing outside,
// and a delete reports archive rows as failed.
#include <filesystem>
#include <string>
#include <vector>

#include "core/rows/row_texts.h"
#include "core/run/remove_target_entry.h"
#include "zip_run_fixture.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
// Base times in these tests are offsets from this time, so a file given kT + 100 is newer than one
// given kT.
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

// Lists every file and folder under root, relative to it and sorted, so a test can compare the
// whole tree against an exact list; anything written outside the comparison folder shows up as an
// extra path.
std::vector<std::string> Tree(const stdfs::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    paths.push_back(entry.path().lexically_relative(root).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

using ZipTargetRunTest = test::ZipRunTest;

// Each tool packs the same tree, including a CP932-free Japanese path and a nested folder, into
// its own archive, and each archive is then synchronised into its own comparison folder.
TEST_F(ZipTargetRunTest, ArchivesOfZipAnd7zSynchroniseIntoAFolderAndThenCompareEqual) {
  test::TreeBuilder src;
  src.File("a.txt", kT + 1, "alpha").File("サブ/表.txt", kT + 3, "日本語").File("d/e/f.txt", kT, "f");
  const struct {
    const char* name;
    std::vector<std::string> argv;
  } tools[] = {
      {"zip", {test::kZip, "-q", "-r", root_.Path("zip.zip").string(), "."}},
      {"7z", {test::kSevenZip, "a", "-bd", root_.Path("7z.zip").string(), "."}},
  };
  for (const auto& tool : tools) {
    // The tool runs inside the source tree with ".", so the archive stores names relative to it,
    // such as "d/e/f.txt", rather than absolute paths.
    ASSERT_EQ(test::RunTool(tool.argv, src.Root().string()).status, 0) << tool.name;
    const stdfs::path comp = root_.Path(std::string("from-") + tool.name);
    Folders(root_.Path(std::string(tool.name) + ".zip"), comp);
    // The fixture's sync set is shared across loop iterations, and Codes() reads every row, so
    // rows from the previous tool's run must go first.
    set_.doc.rows.clear();
    ASSERT_EQ(Run(1), 0) << tool.name;
    EXPECT_TRUE(released_);
    EXPECT_EQ(test::ReadBytes(comp / "a.txt"), "alpha") << tool.name;
    EXPECT_EQ(test::ReadBytes(comp / "サブ/表.txt"), "日本語") << tool.name;
    EXPECT_EQ(test::ReadBytes(comp / "d/e/f.txt"), "f") << tool.name;

    set_.doc.rows.clear();
    ASSERT_EQ(Run(0), 0);
    // After a synchronise, a compare is expected to give code 2 on all three rows; subfolder rows
    // carry a leading slash in their path.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"/d/e/f.txt 2", "/サブ/表.txt 2", "a.txt 2"}))
        << tool.name << "\n" << param_.log_text;
  }
}

TEST_F(ZipTargetRunTest, HostileBaseArchiveWritesNothingOutsideTheComparisonFolder) {
  // This absolute name points inside root_, so if it were extracted as stored, "abs.txt" would
  // appear in the tree checked below.
  const std::string absolute = root_.Path("abs.txt").string();
  test::WriteBytes(root_.Path("evil.zip"),
                   test::BuildZip({{.name = "../escape.txt", .data = "1"},
                                   {.name = absolute, .data = "2"},
                                   {.name = "a/../../up.txt", .data = "3"},
                                   {.name = "..\\back.txt", .data = "4"},
                                   {.name = "sub/ok.txt", .data = "5"}}));
  Folders(root_.Path("evil.zip"), root_.Path("comp"));
  ASSERT_EQ(Run(1), 0);
  // Only the one harmless entry lands, under comp; no file from the four hostile names appears
  // anywhere under root_.
  EXPECT_EQ(Tree(root_.Root()),
            (std::vector<std::string>{"comp", "comp/sub", "comp/sub/ok.txt", "evil.zip"}));
  // Three of the hostile names are checked in the log. The absolute name is checked only through
  // the tree above.
  for (const char* name : {"../escape.txt", "a/../../up.txt", "..\\back.txt"}) {
    EXPECT_NE(param_.log_text.find("PoolFname cannot read: " +
                                   root_.Path("evil.zip").string() + "/" + name),
              std::string::npos)
        << name;
  }
}

TEST_F(ZipTargetRunTest, ComparisonArchiveGetsTheRunsFilesKeepsTheRestAndRotatesSavedCopies) {
  test::TreeBuilder base;
  // a.txt is 100 seconds newer than the archive's copy, so the run replaces it; new.txt and
  // sub/n.txt are added.
  base.File("a.txt", kT + 100, "new a").File("new.txt", kT, "new").File("sub/n.txt", kT, "n");
  test::TreeBuilder old;
  old.File("a.txt", kT, "old a").File("only/kept.txt", kT, "kept");
  const stdfs::path target = root_.Path("target.zip");
  // zip -r also stores the folder entry "only/", which is why the expected entries list it with
  // empty content.
  ASSERT_EQ(test::RunTool({test::kZip, "-q", "-r", target.string(), "."}, old.Root().string())
                .status,
            0);
  // These are the archive's bytes before any run, which the first saved copy must match exactly.
  const std::string before = test::ReadBytes(target);
  Folders(base.Root(), target);

  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(released_);
  EXPECT_TRUE(ToolsAccept(target));
  auto entries = Entries(target);
  std::sort(entries.begin(), entries.end());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a.txt", "new a"}, {"new.txt", "new"}, {"only/", ""},
      {"only/kept.txt", "kept"}, {"sub/n.txt", "n"}};
  EXPECT_EQ(entries, expected);
  // The first run that writes keeps the previous archive as target-sav0.zip.
  EXPECT_EQ(test::ReadBytes(root_.Path("target-sav0.zip")), before);

  set_.doc.rows.clear();
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"/sub/n.txt 2", "a.txt 2", "new.txt 2"}));

  // A second run that writes saves the archive as it was after the first.
  base.File("a.txt", kT + 200, "newer a");
  const std::string after_first = test::ReadBytes(target);
  set_.doc.rows.clear();
  ASSERT_EQ(Run(1), 0);
  // The next save takes the next number, and the earlier save stays untouched.
  EXPECT_EQ(test::ReadBytes(root_.Path("target-sav1.zip")), after_first);
  EXPECT_EQ(test::ReadBytes(root_.Path("target-sav0.zip")), before);
  // The newer a.txt replaces its entry instead of adding one, so the count stays at the five
  // entries from the first run.
  EXPECT_EQ(Entries(target).size(), 5u);
}

TEST_F(ZipTargetRunTest, ArchiveToArchiveGoesThroughTheTemporaryFolder) {
  // The source entry is deflated, so the run must decompress it before writing it into the second
  // archive.
  test::WriteBytes(root_.Path("from.zip"),
                   test::BuildZip({{.name = "x/y.txt", .data = "y", .deflate = true}}));
  Folders(root_.Path("from.zip"), root_.Path("to.zip"));
  ASSERT_EQ(Run(1), 0);
  EXPECT_TRUE(ToolsAccept(root_.Path("to.zip")));
  const std::vector<std::pair<std::string, std::string>> expected = {{"x/y.txt", "y"}};
  EXPECT_EQ(Entries(root_.Path("to.zip")), expected);
}

TEST_F(ZipTargetRunTest, DeleteReportsArchiveRowsAsFailedAndLeavesTheArchive) {
  test::TreeBuilder base;
  base.File("keep.txt", kT);
  // extra.txt exists only in the archive, so it is the row the delete run tries to remove.
  test::WriteBytes(root_.Path("c.zip"), test::BuildZip({{.name = "keep.txt", .data = "k"},
                                                        {.name = "extra.txt", .data = "e"}}));
  const std::string before = test::ReadBytes(root_.Path("c.zip"));
  Folders(base.Root(), root_.Path("c.zip"));
  ASSERT_EQ(Run(1, /*delete_run=*/true), 0);
  const CResultRow* row = Row("extra.txt");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->action_text, "削除失敗。");
  EXPECT_NE(param_.log_text.find(std::string(kArchiveEntryNotDeletedLog)), std::string::npos);
  // The archive is left byte for byte as it was, even though the run itself returns 0.
  EXPECT_EQ(test::ReadBytes(root_.Path("c.zip")), before);
}

// What stands in front of a comparison archive's entries (a self-extractor's program, stored
// offsets counted from after it or, once `zip -A` adjusted them, from the file's start) stays
// byte for byte when a run rewrites the archive, which the real tools still read whole.
TEST_F(ZipTargetRunTest, BytesBeforeTheFirstEntryStayWhenTheArchiveIsRewritten) {
  test::TreeBuilder base;
  base.File("a.txt", kT, "a");
  // The stub is 4002 bytes long, and every one of them is checked after the rewrite.
  std::string stub = "MZ";
  for (int i = 0; i < 4000; ++i) stub.push_back(static_cast<char>(i * 7));
  const std::string archive = test::BuildZip({{.name = "keep.txt", .data = "k"}});
  // This is a 22-byte end record with zero entries and zero offsets, so this case starts as an
  // archive that holds nothing.
  const std::string empty_end = std::string("PK\x05\x06") + std::string(18, '\0');
  const struct {
    const char* what;
    std::string bytes;
    bool adjust;
    std::vector<std::pair<std::string, std::string>> entries;
  } cases[] = {
      {"stub before an archive", stub + archive, false, {{"a.txt", "a"}, {"keep.txt", "k"}}},
      {"the same adjusted by zip -A", stub + archive, true, {{"a.txt", "a"}, {"keep.txt", "k"}}},
      {"bytes before an empty end record", stub + empty_end, false, {{"a.txt", "a"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const stdfs::path target = root_.Path("sfx.zip");
    test::WriteBytes(target, c.bytes);
    if (c.adjust) {
      // zip -A rewrites the stored offsets so that they count from the start of the file,
      // including the stub.
      ASSERT_EQ(test::RunTool({test::kZip, "-qA", target.string()}).status, 0);
    }
    Folders(base.Root(), target);
    set_.doc.rows.clear();
    ASSERT_EQ(Run(1), 0);
    EXPECT_TRUE(released_);
    const test::ToolResult unzip = test::RunTool({test::kUnzip, "-t", target.string()});
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    // Only the leading stub bytes are compared, because the entries after them change with the
    // run.
    EXPECT_EQ(test::ReadBytes(target).substr(0, stub.size()), stub);
    auto entries = Entries(target);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, c.entries);
    // Read back by Kovalt, the archive holds what the base holds.
    set_.doc.rows.clear();
    ASSERT_EQ(Run(0), 0);
    ASSERT_NE(Row("a.txt"), nullptr);
    EXPECT_EQ(Row("a.txt")->action_code, 2);
    stdfs::remove(target);
  }
}

// Files dated where the DOS fields and the 32-bit timestamp end keep their exact time in the
// comparison archive: the next run finds them the same instead of copying them again.
TEST_F(ZipTargetRunTest, TimesPast2038AndPast2107ConvergeAfterOneRun) {
  test::TreeBuilder base;
  // An odd second cannot be held in the DOS fields, which keep even seconds only, so a time taken
  // from them alone would differ by one second on the next compare.
  base.File("y2040.txt", 2209075201, "odd second")  // 2040-01-01 00:00:01 UTC
      .File("y2200.txt", 7258118400, "2200")
      .File("now.txt", kT + 1, "ordinary");
  Folders(base.Root(), root_.Path("t.zip"));
  ASSERT_EQ(Run(1), 0);
  set_.doc.rows.clear();
  ASSERT_EQ(Run(0), 0);
  // All three rows give code 2, meaning none of the files would be copied again.
  EXPECT_EQ(Codes(), (std::vector<std::string>{"now.txt 2", "y2040.txt 2", "y2200.txt 2"}));
}

}  // namespace
}  // namespace kovalt
