// list-compare, list-sync and sync --make-folders driven as a user drives them: over a list
// saved with --save, with --rows naming saved rows by the numbers show prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "core/archive/zip_test_support.h"
#include "json_reader.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::CliResult;
using test::RunCli;
namespace stdfs = std::filesystem;
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;

class CliListRunTest : public ::testing::Test {
 protected:
  // The settings file lives in its own tree, apart from base_ and comp_, so it is never one of the
  // compared files.
  CliListRunTest() : set_((files_.Root() / "job.kvt").string()) {}
  // A settings file over base_ and comp_, compared and saved with its list.
  void SaveComparedList() {
    // An ASSERT inside this helper returns only from the helper. The calling test goes on after a
    // failure here.
    ASSERT_EQ(RunCli({"new", set_, "--base", base_.Root().string(), "--compare",
                      comp_.Root().string(), "--subfolders"})
                  .status,
              0);
    const CliResult compared = RunCli({"compare", set_, "--save"});
    ASSERT_EQ(compared.status, 0) << compared.err;
  }
  std::string Content(std::string_view name) {
    // "(none)" tells a missing file apart from an empty one.
    return stdfs::exists(comp_.Path(name)) ? test::ReadBytes(comp_.Path(name)) : "(none)";
  }

  test::TempHome home_;
  test::TreeBuilder base_, comp_, files_;
  std::string set_;
};

TEST_F(CliListRunTest, RowsActOnExactlyTheNamedRowsAndASecondRunTouchesNothing) {
  // Each file's content is its own name, so a match in comp_ shows which row was copied.
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) base_.File(name, kT, name);
  SaveComparedList();
  const CliResult shown = RunCli({"show", set_});
  // show prints the row number before the path. Row 2 being 2.txt ties the --rows numbers to
  // show's numbering.
  EXPECT_NE(shown.out.find("  2  2.txt"), std::string::npos) << shown.out;

  // "2,4-4" names row 2 and the one-row range 4 to 4. Naming rows needs no --yes, unlike the
  // whole-list run tested below.
  const CliResult picked = RunCli({"list-sync", set_, "--rows", "2,4-4"});
  EXPECT_EQ(picked.status, 0) << picked.err;
  EXPECT_EQ(Content("1.txt"), "(none)");
  EXPECT_EQ(Content("2.txt"), "2.txt");
  EXPECT_EQ(Content("3.txt"), "(none)");
  EXPECT_EQ(Content("4.txt"), "4.txt");

  // The whole-list run copies the rows still left, here 1.txt and 3.txt.
  ASSERT_EQ(RunCli({"list-sync", set_, "--yes"}).status, 0);
  EXPECT_EQ(Content("3.txt"), "3.txt");
  // The saved list still plans every copy: a run over it now finds them done and passes over.
  const CliResult again = RunCli({"list-sync", set_, "--yes", "--json"});
  EXPECT_EQ(again.status, 0) << again.err;
  // Over an already-applied list, 完了 must not appear in the output, so no row is copied again.
  EXPECT_EQ(again.out.find("完了"), std::string::npos) << again.out;

  // These are refused: 0 before the first row, 5 past the four rows, a descending range, a
  // non-number and an empty list. Each exits with status 2 and names --rows.
  for (const char* bad : {"0", "5", "2-1", "x", ""}) {
    const CliResult refused = RunCli({"list-sync", set_, "--rows", bad});
    EXPECT_EQ(refused.status, 2) << bad;
    EXPECT_NE(refused.err.find("--rows"), std::string::npos) << refused.err;
  }
}

TEST_F(CliListRunTest, AWholeListSyncNeedsYesWithoutATerminal) {
  base_.File("a.txt", kT, "a");
  SaveComparedList();
  // Without a terminal and without --yes, the whole-list run exits with status 3 and copies
  // nothing.
  const CliResult refused = RunCli({"list-sync", set_});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(Content("a.txt"), "(none)");
}

TEST_F(CliListRunTest, AFileChangedSinceTheCompareIsLeftAloneAndTheRunSaysSo) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  base_.File("b.txt", kT, "b");
  SaveComparedList();
  // comp_'s a.txt changes after the list was saved. The planned copy must not overwrite it, while
  // b.txt still goes through and the status is 1.
  comp_.File("a.txt", kT + 30, "someone's");
  const CliResult result = RunCli({"list-sync", set_, "--yes"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find("比較後に変更されたため未処理。"), std::string::npos) << result.out;
  EXPECT_EQ(Content("a.txt"), "someone's");
  EXPECT_EQ(Content("b.txt"), "b");
}

TEST_F(CliListRunTest, ListCompareRefreshesRowsAndSavesTheList) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  base_.File("b.txt", kT, "b");
  comp_.File("b.txt", kT, "b");
  SaveComparedList();
  // After the compare, a.txt becomes equal and b.txt disappears from comp_, so both saved rows are
  // stale.
  comp_.File("a.txt", kT + 60, "new");
  stdfs::remove(comp_.Path("b.txt"));
  const CliResult result = RunCli({"list-compare", set_, "--json", "--save"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::optional<test::Json> json = test::JsonReader::Parse(result.out);
  ASSERT_TRUE(json) << result.out;
  EXPECT_EQ(json->Keys(), (std::vector<std::string>{"folders", "list_kind", "rows"}));
  for (const test::Json& row : (*json)["rows"].items) {
    if (row["path"].text == "a.txt") {
      // Code 2 is expected for a.txt. Any other row must have bit 4 set.
      EXPECT_EQ(row["code"].Int(), 2);  // the same now
    } else {
      EXPECT_EQ(row["code"].Int() & 4, 4);  // missing now
    }
  }
  const CliResult shown = RunCli({"show", set_});
  // show reads the saved list, so its new message proves --save stored the refreshed rows.
  EXPECT_NE(shown.out.find("Aに存在していません。"), std::string::npos) << shown.out;
}

// The set's options rule a list run as they rule a sync, and --save keeps them.
TEST_F(CliListRunTest, AListSyncBacksUpAsTheSetSaysAndSavingKeepsTheSetsOptions) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  ASSERT_EQ(RunCli({"new", set_, "--base", base_.Root().string(), "--compare",
                    comp_.Root().string(), "--subfolders", "--backup"})
                .status,
            0);
  ASSERT_EQ(RunCli({"compare", set_, "--save"}).status, 0);
  const CliResult synced = RunCli({"list-sync", set_, "--yes", "--save"});
  ASSERT_EQ(synced.status, 0) << synced.err;
  EXPECT_EQ(Content("a.txt"), "new");
  // With --backup, the replaced file goes into a zip named after the base folder, in the
  // comparison root, holding the old content.
  const auto entries =
      test::ReadWithPython(comp_.Root() / (base_.Root().filename().string() + ".zip"));
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].content, "old");
  const std::optional<test::Json> shown =
      test::JsonReader::Parse(RunCli({"show", set_, "--json"}).out);
  ASSERT_TRUE(shown);
  // After list-sync --save, the options given to new are still set.
  EXPECT_EQ((*shown)["compressed_backup"].Int(), 1);
  EXPECT_EQ((*shown)["include_subfolders"].Int(), 1);
}

TEST_F(CliListRunTest, MakeFoldersCreatesAMissingNestedFolderOrStopsAtAMissingBase) {
  base_.File("a.txt", kT, "a");
  const stdfs::path nested = comp_.Path("x/y/z");
  // None of x, y or z exists; --make-folders creates the whole chain.
  const CliResult made = RunCli({"sync", "--base", base_.Root().string(), "--compare",
                                 nested.string(), "--make-folders", "--yes"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(test::ReadBytes(nested / "a.txt"), "a");

  const stdfs::path other = comp_.Path("other");
  // A missing base stops the run with status 3 before the comparison folder is made.
  const CliResult no_base = RunCli({"sync", "--base", base_.Path("absent").string(), "--compare",
                                    other.string(), "--make-folders", "--yes"});
  EXPECT_EQ(no_base.status, 3);
  EXPECT_NE(no_base.err.find("基準フォルダが存在しません。"), std::string::npos) << no_base.err;
  EXPECT_FALSE(stdfs::exists(other));

  // A comparison folder inside the base is refused by the run: it is not made first.
  const CliResult inside = RunCli({"sync", "--base", base_.Root().string(), "--compare",
                                   base_.Path("inner").string(), "--make-folders", "--yes"});
  EXPECT_EQ(inside.status, 3);
  EXPECT_FALSE(stdfs::exists(base_.Path("inner")));
}

}  // namespace
}  // namespace kovalt
