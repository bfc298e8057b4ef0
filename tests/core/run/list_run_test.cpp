// The list-driven runs through the run driver, as both programs start them: a list synchronise
// after a compare or a delete check, a row action on selected items, a list compare, and the
// check that keeps a stale list from touching entries that changed after it was made.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/archive/zip_test_support.h"
#include "core/run/list_row_check.h"
#include "core/run/run_driver.h"
#include "core/syncset/result_list.h"
#include "support/run_fixture.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
// Every file in these tests is stamped at or near this time, so a later stamp such as kT + 60
// marks the newer side.
constexpr std::int64_t kT = test::TreeBuilder::kDefaultTime;
// The action text a list run writes on a row whose entry changed after the compare that made the
// list.
constexpr char kChanged[] = "比較後に変更されたため未処理。";

// Wires RunDriver to the fixture's front end, pending rows, stop flag and idle state. bNoConfirm
// is set so that whole-list runs ask nothing unless a test clears it.
class ListRunTest : public test::RunFixture {
 protected:
  ListRunTest() {
    param_.front_end = &front_end_;
    param_.pending_rows = &pending_;
    param_.stop = &stop_;
    param_.idle = &idle_;
    settings_.bNoConfirm = 1;
    set_.form.include_subfolders = 1;
    set_.form.subfolder_operation = 1;
    set_.doc.folders = {{true, 0, base_.Root().string()}, {true, 0, comp_.Root().string()}};
  }

  // A run of a kind that makes the list (compare, delete check).
  RunResult Make(int kind) {
    // Prepare, Start, Finish is the order every run here goes through. A run that makes the list
    // takes no SetList call.
    EXPECT_EQ(run_.Prepare(kind, set_, settings_, data_, kT), RunStartResult::kStarted);
    EXPECT_EQ(run_.Start(), RunStartResult::kStarted);
    return run_.Finish();
  }
  // A list-driven run over every row in array order, or over the selected items.
  RunResult List(int kind, std::optional<std::vector<std::size_t>> selected = std::nullopt) {
    EXPECT_EQ(run_.Prepare(kind, set_, settings_, data_, kT), RunStartResult::kStarted);
    // The list names every row by its index in array order. selected, when given, narrows the run
    // to those rows only.
    std::vector<std::size_t> listed(set_.doc.rows.size());
    for (std::size_t i = 0; i < listed.size(); ++i) listed[i] = i;
    // SetList comes between Prepare and Start, so the run begins with its list already in place.
    run_.SetList(std::move(listed), std::move(selected));
    EXPECT_EQ(run_.Start(), RunStartResult::kStarted);
    return run_.Finish();
  }
  CResultRow* Row(std::string_view path, char letter = 'A') {
    for (CResultRow& row : set_.doc.rows) {
      if (row.relative_path == path && row.folder_letter == letter) return &row;
    }
    return nullptr;
  }
  std::string Text(std::string_view path) {
    const CResultRow* row = Row(path);
    return row ? std::string(row->action_text.View()) : "(no row)";
  }
  std::size_t IndexOf(std::string_view path) {
    // The result is the row's index in set_.doc.rows, found by pointer difference, so the path
    // must have a row.
    return static_cast<std::size_t>(Row(path) - set_.doc.rows.data());
  }

  test::TreeBuilder base_, comp_;
  // param_ comes from RunFixture and is built before this member, so the driver gets a fully built
  // parameter.
  RunDriver run_{param_};
};

TEST_F(ListRunTest, ListSyncCarriesOutOnlyActionRowsAndASecondPassTouchesNothing) {
  base_.File("a.txt", kT + 60, "new a");
  base_.File("b.txt", kT + 60, "new b");
  base_.File("c.txt", kT, "c");
  base_.File("sub/d.txt", kT, "d");
  comp_.File("a.txt", kT, "old a");
  comp_.File("b.txt", kT, "old b");
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  ResultListModel list;
  list.Refresh(set_.doc.rows);
  // list_position links a row to its item in the list model, so the withdrawal works through the
  // item, as a user's choice would.
  const auto b_item = static_cast<std::size_t>(Row("b.txt")->list_position);
  // Exactly one action is withdrawn, so b.txt's row stays but no longer plans a copy.
  ASSERT_EQ(list.WithdrawActions(set_.doc.rows, std::vector<std::size_t>{b_item}), 1u);

  const RunResult first = List(kRunListSync);
  EXPECT_EQ(first.end, RunEnd::kDone);
  EXPECT_EQ(first.failed_rows, 0u) << param_.log_text;
  EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "new a");
  // c.txt and sub/d.txt, present only in the base, are copied by their rows, while b.txt keeps its
  // old content.
  EXPECT_EQ(test::ReadBytes(comp_.Path("b.txt")), "old b");  // withdrawn
  EXPECT_EQ(test::ReadBytes(comp_.Path("c.txt")), "c");
  EXPECT_EQ(test::ReadBytes(comp_.Path("sub/d.txt")), "d");
  EXPECT_EQ(Text("a.txt"), "コピー完了。");
  EXPECT_EQ(Text("b.txt"), "何もしません。");
  // The row takes on the size of the entry it wrote: "new a" is 5 bytes.
  EXPECT_EQ(Row("a.txt")->comp_size, 5u);
  EXPECT_NE(param_.log_text.find("同期処理開始（編集モード）"), std::string::npos);
  // The status counts every row the list covered, including those whose row plans nothing.
  EXPECT_EQ(front_end_.statuses.back().first, std::to_string(set_.doc.rows.size()) + " executed.");

  // A second pass over the same rows passes over every row the first one did.
  base_.File("a.txt", kT + 120, "newer a");
  // Clearing the earlier announcements means any result seen afterwards comes from the second pass
  // alone.
  front_end_.run_results.clear();
  const RunResult second = List(kRunListSync);
  EXPECT_EQ(second.failed_rows, 0u);
  // Rows the first pass finished are passed over, with no announcement and no change check, even
  // though a.txt in the base is newer again.
  EXPECT_TRUE(front_end_.run_results.empty());
  EXPECT_EQ(test::ReadBytes(comp_.Path("a.txt")), "new a");
}

TEST_F(ListRunTest, ARowActionHandlesExactlyTheSelectedItems) {
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) base_.File(name, kT, name);
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  // Clearing bNoConfirm would make a whole-list run ask first; a run over selected items still
  // asks nothing.
  settings_.bNoConfirm = 0;  // a row action asks nothing even so
  const RunResult result =
      List(kRunListSync, std::vector<std::size_t>{IndexOf("2.txt"), IndexOf("4.txt")});
  EXPECT_EQ(result.end, RunEnd::kDone);
  EXPECT_TRUE(front_end_.questions.empty());
  EXPECT_FALSE(stdfs::exists(comp_.Path("1.txt")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("2.txt")));
  EXPECT_FALSE(stdfs::exists(comp_.Path("3.txt")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("4.txt")));
  EXPECT_EQ(Text("1.txt"), "コピーします。");
  EXPECT_EQ(Text("2.txt"), "コピー完了。");
}

TEST_F(ListRunTest, AWholeListSyncAsksItsQuestionAndCancelChangesNothing) {
  base_.File("a.txt", kT, "a");
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  settings_.bNoConfirm = 0;
  // The only answer given is Cancel, so the confirmation question is answered with it.
  front_end_.answers = {Answer::kCancel};
  ASSERT_EQ(run_.Prepare(kRunListSync, set_, settings_, data_, kT), RunStartResult::kStarted);
  run_.SetList({0});
  // Start returns kCancelled and the run never goes ahead, so Finish is not called.
  EXPECT_EQ(run_.Start(), RunStartResult::kCancelled);
  EXPECT_EQ(
      front_end_.QuestionTexts(),
      std::vector<std::string>{"リストコントロールの処理内容が実行されます。よろしいですか？"});
  EXPECT_FALSE(stdfs::exists(comp_.Path("a.txt")));
}

TEST_F(ListRunTest, ADeleteListRemovesFilesThenFoldersDeepestFirst) {
  base_.File("keep.txt", kT);
  comp_.File("keep.txt", kT);
  comp_.File("gone.txt", kT);
  comp_.File("old/x/y.txt", kT);
  comp_.File("old/z.txt", kT);
  // A delete check lists the five entries the base lacks: two files, old/z.txt, /old/x and old.
  ASSERT_EQ(Make(kRunDeleteCheck).end, RunEnd::kDone);
  ASSERT_EQ(set_.doc.rows.size(), 5u);
  // The list sync carries out the delete rows; the folder rows succeed only if their contents are
  // removed first.
  const RunResult result = List(kRunListSync);
  EXPECT_EQ(result.failed_rows, 0u) << param_.log_text;
  EXPECT_FALSE(stdfs::exists(comp_.Path("old")));
  EXPECT_FALSE(stdfs::exists(comp_.Path("gone.txt")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("keep.txt")));
  for (const char* path : {"gone.txt", "/old/x/y.txt", "/old/z.txt", "/old/x", "old"}) {
    EXPECT_EQ(Text(path), "削除完了。") << path;
  }
  // A list-driven delete logs the edit-mode start line rather than the plain one.
  EXPECT_NE(param_.log_text.find("同期削除処理開始（編集モード）"), std::string::npos);
}

TEST_F(ListRunTest, NoToTheSubfolderQuestionKeepsTheFolder) {
  settings_.bSubfolderDelchk = 1;
  comp_.File("old/y.txt", kT);
  ASSERT_EQ(Make(kRunDeleteCheck).end, RunEnd::kDone);
  front_end_.answers = {Answer::kNo};
  // old is kept by the answer No while old/y.txt still goes. Only the folder's row fails, so the
  // count is 1.
  EXPECT_EQ(List(kRunListSync).failed_rows, 1u) << "the folder's row counts once";
  EXPECT_FALSE(stdfs::exists(comp_.Path("old/y.txt")));
  EXPECT_TRUE(stdfs::exists(comp_.Path("old")));
  EXPECT_EQ(Text("old"), "キャンセルされました。");
  EXPECT_EQ(front_end_.QuestionTexts().back(),
            comp_.Path("old").string() + " のサブフォルダを削除しますか？");
}

// Rows of every comparison folder are handled, 'N' and beyond included, in list order.
TEST_F(ListRunTest, FourteenComparisonFoldersAreAllHandled) {
  std::vector<std::unique_ptr<test::TreeBuilder>> comps;
  // Keeps only the base, then adds fourteen comparison folders, which take letters 'A' to 'N'.
  set_.doc.folders.resize(1);
  for (int i = 0; i < 14; ++i) {
    comps.push_back(std::make_unique<test::TreeBuilder>());
    set_.doc.folders.push_back({true, 0, comps.back()->Root().string()});
  }
  base_.File("a.txt", kT, "a");
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  ASSERT_EQ(set_.doc.rows.size(), 14u);
  // Folder 'N' first, the earlier folders after it.
  std::rotate(set_.doc.rows.begin(), set_.doc.rows.begin() + 13, set_.doc.rows.end());
  ASSERT_EQ(set_.doc.rows[0].folder_letter, 'N');
  // The rows have moved, so the index kept over them is emptied as well.
  set_.doc.row_index.clear();
  EXPECT_EQ(List(kRunListSync).failed_rows, 0u) << param_.log_text;
  for (const auto& comp : comps) EXPECT_TRUE(stdfs::exists(comp->Path("a.txt")));
}

TEST_F(ListRunTest, ARowOfAnUncheckedFolderIsSkippedWithAReason) {
  test::TreeBuilder second;
  set_.doc.folders.push_back({true, 0, second.Root().string()});
  base_.File("a.txt", kT, "a");
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  // Unchecking happens after the compare, so the list still holds a row for 'B' that the run must
  // skip.
  set_.doc.folders[2].check = false;
  const RunResult result = List(kRunListSync);
  // The skipped row counts as failed: the run copies into A but not into B, and logs why.
  EXPECT_EQ(result.failed_rows, 1u);
  EXPECT_TRUE(stdfs::exists(comp_.Path("a.txt")));
  EXPECT_FALSE(stdfs::exists(second.Path("a.txt")));
  EXPECT_EQ(std::string(Row("a.txt", 'B')->action_text.View()), "スキップされました。");
  EXPECT_NE(param_.log_text.find("List row skipped"), std::string::npos) << param_.log_text;
}

// What changed after the compare, and where: none of these rows is carried out, and the one
// row that did not change still is.
struct StaleCase {
  const char* name;
  // True sets up a delete check with two files only at the comparison folder. False sets up a
  // compare where x.txt needs updating and y.txt and other.txt need copying.
  bool delete_list;
  const char* stale;  // the row that changed
  // Runs after the list is made, to alter the entry behind the stale row, or to create it or
  // remove it.
  void (*change)(test::TreeBuilder& base, test::TreeBuilder& comp);
};

class StaleListTest : public ListRunTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleListTest, AChangedEntryIsLeftAloneAndTheOtherRowsRun) {
  const StaleCase& c = GetParam();
  if (c.delete_list) {
    comp_.File("x.txt", kT, "comp x");
    comp_.File("other.txt", kT, "other");
    ASSERT_EQ(Make(kRunDeleteCheck).end, RunEnd::kDone);
  } else {
    base_.File("x.txt", kT + 60, "base x");
    comp_.File("x.txt", kT, "comp x");
    base_.File("y.txt", kT, "base y");
    base_.File("other.txt", kT, "other");
    ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  }
  c.change(base_, comp_);
  const auto content = [](const stdfs::path& path) {
    return stdfs::exists(path) ? test::ReadBytes(path) : std::string("(none)");
  };
  const std::string stale = c.stale;
  // "(none)" stands for a missing file, so a file that was removed must still be missing after the
  // run.
  const std::string before = content(comp_.Path(stale));
  const RunResult result = List(kRunListSync);
  // Only the stale row fails: y.txt and other.txt, or other.txt alone for a delete list, are still
  // carried out.
  EXPECT_EQ(result.failed_rows, 1u) << param_.log_text;
  EXPECT_EQ(Text(stale), kChanged);
  // The row's outcome bits mark it skipped, separate from the text it shows.
  EXPECT_EQ(Row(stale)->action_code & kOutcomeBits, kOutcomeSkipped);
  EXPECT_NE(param_.log_text.find("List entry changed since the compare, not touched: " +
                                 comp_.Path(stale).string()),
            std::string::npos)
      << param_.log_text;
  EXPECT_EQ(content(comp_.Path(stale)), before);
  // The unchanged row was carried out.
  if (c.delete_list) {
    EXPECT_FALSE(stdfs::exists(comp_.Path("other.txt")));
  } else {
    EXPECT_EQ(test::ReadBytes(comp_.Path("other.txt")), "other");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleListTest,
    ::testing::Values(
        StaleCase{
            "CompSameSizeLaterTime", false, "x.txt",
            [](test::TreeBuilder&, test::TreeBuilder& c) { c.File("x.txt", kT + 30, "COMP X"); }},
        StaleCase{"CompOtherSize", false, "x.txt",
                  [](test::TreeBuilder&, test::TreeBuilder& c) { c.File("x.txt", kT, "comp x!"); }},
        StaleCase{"CompDeleted", false, "x.txt",
                  [](test::TreeBuilder&, test::TreeBuilder& c) { stdfs::remove(c.Path("x.txt")); }},
        StaleCase{
            "BaseChanged", false, "x.txt",
            [](test::TreeBuilder& b, test::TreeBuilder&) { b.File("x.txt", kT + 90, "base x2"); }},
        StaleCase{"BaseDeleted", false, "x.txt",
                  [](test::TreeBuilder& b, test::TreeBuilder&) { stdfs::remove(b.Path("x.txt")); }},
        StaleCase{
            "MadeAtCompForAMissingRow", false, "y.txt",
            [](test::TreeBuilder&, test::TreeBuilder& c) { c.File("y.txt", kT, "someone's y"); }},
        StaleCase{
            "DeleteTargetRewritten", true, "x.txt",
            [](test::TreeBuilder&, test::TreeBuilder& c) { c.File("x.txt", kT + 30, "comp x2"); }},
        StaleCase{"BaseRestoredForADeleteRow", true, "x.txt",
                  [](test::TreeBuilder& b, test::TreeBuilder&) { b.File("x.txt", kT, "comp x"); }}),
    [](const ::testing::TestParamInfo<StaleCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ListRunTest, AnEntryAlreadyInItsPlannedStateIsPassedOver) {
  base_.File("x.txt", kT + 60, "base x");
  comp_.File("x.txt", kT, "comp x");
  comp_.File("gone.txt", kT, "g");
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  // Someone else synchronised x.txt meanwhile.
  comp_.File("x.txt", kT + 60, "base x");
  EXPECT_EQ(List(kRunListSync).failed_rows, 0u) << param_.log_text;
  // The row keeps its planned text because nothing was done and nothing failed, and no change line
  // is logged.
  EXPECT_EQ(Text("x.txt"), "上書きコピーします。");
  EXPECT_EQ(param_.log_text.find("List entry changed"), std::string::npos);
}

TEST_F(ListRunTest, ListCompareRefreshesChangedRowsAndTurnsVanishedFilesMissing) {
  base_.File("a.txt", kT + 60, "new");
  comp_.File("a.txt", kT, "old");
  base_.File("b.txt", kT, "b");
  comp_.File("b.txt", kT, "b");
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  ASSERT_EQ(Row("b.txt")->action_code, kCodeSame);
  // a.txt now matches the base, and b.txt is removed below, so the list compare has to refresh
  // both rows.
  comp_.File("a.txt", kT + 60, "new");  // now the same
  stdfs::remove(comp_.Path("b.txt"));   // now missing
  front_end_.run_ends = 0;
  EXPECT_EQ(List(kRunListCompare).end, RunEnd::kDone);
  EXPECT_EQ(Row("a.txt")->action_code, kCodeSame);
  // A vanished file turns its row missing and says so in the result text, which names folder 'A'.
  EXPECT_EQ(Row("b.txt")->action_code & kCodeMissing, kCodeMissing);
  EXPECT_EQ(Row("b.txt")->result_text.View(), "Aに存在していません。");
  // A list compare refreshes the existing rows and adds none.
  EXPECT_EQ(set_.doc.rows.size(), 2u);
  EXPECT_EQ(front_end_.run_ends, 1);
  EXPECT_EQ(test::ReadBytes(base_.Path("b.txt")), "b");  // nothing copied
  EXPECT_FALSE(stdfs::exists(comp_.Path("b.txt")));
}

TEST_F(ListRunTest, WithBackupEveryOverwrittenOrDeletedFileIsInTheArchive) {
  // With compressed_backup on, each file that is overwritten or deleted is stored first in an
  // archive named after the base folder, plus ".zip", at the comparison folder's root.
  set_.form.compressed_backup = 1;
  base_.File("a.txt", kT + 60, "new a");
  comp_.File("a.txt", kT, "old a");
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  ASSERT_EQ(List(kRunListSync).failed_rows, 0u) << param_.log_text;
  comp_.File("extra.txt", kT, "extra");
  ASSERT_EQ(Make(kRunDeleteCheck).end, RunEnd::kDone);
  ASSERT_EQ(List(kRunListSync).failed_rows, 0u) << param_.log_text;
  EXPECT_FALSE(stdfs::exists(comp_.Path("extra.txt")));
  const auto entries =
      test::ReadWithPython(comp_.Root() / (base_.Root().filename().string() + ".zip"));
  ASSERT_TRUE(entries.has_value());
  std::vector<std::string> contents;
  for (const auto& e : *entries) contents.push_back(e.content);
  // The old content of a.txt comes from the sync, and "extra" comes from the later delete list;
  // both are in the one archive.
  EXPECT_NE(std::find(contents.begin(), contents.end(), "old a"), contents.end());
  EXPECT_NE(std::find(contents.begin(), contents.end(), "extra"), contents.end());
}

// A list made under other backup settings (or edited) may name the run's own backup archive:
// the list run leaves it alone, as every scan does.
TEST_F(ListRunTest, ARowNamingTheRunsOwnBackupArchiveIsLeftAlone) {
  const std::string archive = base_.Root().filename().string() + ".zip";
  // The archive already holds old.txt, so any backup added during the run goes in beside it.
  const std::string zip = test::BuildZip({{.name = "old.txt", .data = "old"}});
  comp_.File(archive, kT, zip);
  comp_.File("gone.txt", kT, "g");
  ASSERT_EQ(Make(kRunDeleteCheck).end, RunEnd::kDone);
  ASSERT_EQ(Row(archive), nullptr) << "the scan leaves it out";
  // A copy of gone.txt's row, pointed at the archive with the archive's size, stands in for a list
  // that names it.
  CResultRow named = *Row("gone.txt");
  named.relative_path = archive;
  named.comp_size = zip.size();
  set_.doc.rows.push_back(named);
  set_.doc.row_index.clear();
  set_.form.compressed_backup = 1;
  // Only the archive's row fails. gone.txt is still deleted and backed up into the archive that
  // was spared.
  EXPECT_EQ(List(kRunListSync).failed_rows, 1u);
  EXPECT_EQ(Text(archive), "スキップされました。");
  EXPECT_FALSE(stdfs::exists(comp_.Path("gone.txt")));
  EXPECT_NE(param_.log_text.find("List row names this run's own archive"), std::string::npos)
      << param_.log_text;
  // The archive is still a ZIP archive holding the deleted file's backup beside what it held.
  EXPECT_EQ(test::ReadBytes(comp_.Path(archive)).substr(0, 2), "PK");
}

TEST_F(ListRunTest, RowsOfAZipComparisonFolderAreSyncedAndLookedUp) {
  // The comparison folder is a ZIP file, so copies go into it as archive entries.
  const stdfs::path zip = comp_.Path("set.zip");
  set_.doc.folders[1].address = zip.string();
  base_.File("a.txt", kT, "a");
  ASSERT_EQ(Make(kRunCompare).end, RunEnd::kDone);
  ASSERT_EQ(List(kRunListSync).failed_rows, 0u) << param_.log_text;
  const auto entries = test::ReadWithPython(zip);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].content, "a");
  // A list compare looks a.txt up inside the archive and finds it the same as the base.
  EXPECT_EQ(List(kRunListCompare).end, RunEnd::kDone);
  EXPECT_EQ(Row("a.txt")->action_code, kCodeSame) << Row("a.txt")->result_text.View();
}

// Rows read from a settings file hold their times only as texts: a time counts at the minute
// of its text, and where the texts were not kept, sizes alone decide.
TEST(ListRowCheckTest, SavedRowsCompareAtTheMinuteOrBySizeAlone) {
  RowStampFormatter stamps;
  CResultRow row;
  row.base_size = 3;
  row.comp_size = 4;
  // The stamps are the texts that settings-file rows keep in place of times: the base at kT + 60,
  // the comparison at kT.
  row.base_stamp = stamps.Format(kT + 60);
  row.comp_stamp = stamps.Format(kT);
  row.action_code = kActionBit;
  // The actual times sit 5 and 7 seconds past the listed stamps, inside the same minute, so the
  // row still matches as listed.
  CGather base{"a", kT + 60 + 5, 3, 1, 1, 0};
  CGather comp{"a", kT + 7, 4, 1, 1, 0};
  // The seconds within the minute do not count.
  EXPECT_EQ(CheckListRow(row, kListUpdate, base, comp, 1, stamps).state, ListRowState::kAsListed);
  // An hour later is a different minute, so the row is now changed.
  comp.time = kT + 3600;
  EXPECT_EQ(CheckListRow(row, kListUpdate, base, comp, 1, stamps).state, ListRowState::kChanged);
  // Without the texts the time cannot be judged, the size still is.
  row.base_stamp.SetText("--/--/--,-:-");
  row.comp_stamp.SetText("--/--/--,-:-");
  EXPECT_EQ(CheckListRow(row, kListUpdate, base, comp, 1, stamps).state, ListRowState::kAsListed);
  comp.size = 5;
  const ListRowCheck changed = CheckListRow(row, kListUpdate, base, comp, 1, stamps);
  EXPECT_EQ(changed.state, ListRowState::kChanged);
  // The description of the change names the comparison side, whose size went from 4 to 5.
  EXPECT_NE(changed.changed.find("比較先"), std::string::npos);
  // A row held in memory compares to the second.
  row.base_time = kT + 60;
  EXPECT_EQ(CheckListRow(row, kListUpdate, base, comp, 1, stamps).state, ListRowState::kChanged);
}

}  // namespace
}  // namespace kovalt
