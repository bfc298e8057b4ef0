/*
 * Tests the batch row edits: the add functions, the item text edit, moves, deletes, and the row
 * menu's kind and confirm choices. Each test works on a Batch value whose modified flag it clears
 * first. It can then check that an edit sets the flag and a no-op leaves it clear. Rows are
 * compared whole as BatchRow values, or for order through their one-character names.
 */
#include "core/batch/batch_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/batch/batch_texts.h"

namespace kovalt {
namespace {

// A batch of settings rows named "0", "1", ... by their first place.
Batch Numbered(int count) {
  Batch batch;
  for (int i = 0; i < count; ++i) AddOpenSettingsRow(batch, std::to_string(i), "");
  // Cleared so each test sees only its own edit's effect on the flag.
  batch.modified = false;
  return batch;
}

std::string Order(const Batch& batch) {
  // With the five rows the tests use, the names "0" to "4" are one character each, so a string
  // like "02134" reads directly as the row order.
  std::string order;
  for (const BatchRow& row : batch.rows) order += row.name;
  return order;
}

TEST(BatchEditsTest, NewRowsCarryTheirKindAndTexts) {
  // Expected rows list description, name, kind, confirm and path; the kinds run 10 connect, 11
  // disconnect, 12 FTP close, 14 shutdown and 15 wait, and both settings rows are 0.
  const struct {
    const char* what;
    std::function<std::size_t(Batch&)> add;
    BatchRow row;
  } cases[] = {
      {"settings file", [](Batch& b) { return AddSettingsRow(b, "/home/u/sets/売上.kvt"); },
       {"説明：売上.kvt", "売上.kvt", 0, 0, "/home/u/sets/売上.kvt", {}}},
      {"open settings window", [](Batch& b) { return AddOpenSettingsRow(b, "無題", ""); },
       {"説明：無題", "無題", 0, 0, "", {}}},
      {"connect", [](Batch& b) { return AddConnectRow(b, "社内 VPN"); },
       {"モデムまたはVPN接続します。", "社内 VPN", 10, 0, "ダイアルアップとVPNネットワーク", {}}},
      {"disconnect", AddDisconnectRow,
       {"モデムまたはVPNを切断します。", "MDM-OFF:", 11, 0, "ダイアルアップとVPNネットワーク", {}}},
      {"FTP close", AddFtpCloseRow,
       {"ＦＴＰの接続を閉じます", "FTP-CLOSE:", 12, 0, "定義した処理", {}}},
      {"shutdown", AddShutdownRow,
       {"Kovaltからシャットダウン処理を行います", "終了までの時間:10秒", 14, 0, "定義した処理", {}}},
      {"wait", AddWaitRow,
       {"ウエイト時間（指定秒待ちます）", "WAIT_TIME: 2", 15, 0, "定義した処理", {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Batch batch = Numbered(2);
    // Two rows are there first, so a correct add returns index 2, the end of the batch.
    EXPECT_EQ(c.add(batch), 2u);
    ASSERT_EQ(batch.rows.size(), 3u);
    EXPECT_EQ(batch.rows[2], c.row);
    EXPECT_TRUE(batch.modified);
  }
}

TEST(BatchEditsTest, CsvRowIsNamedAfterTheReferenceRow) {
  Batch batch;
  AddSettingsRow(batch, "/home/u/sets/data.kvt");
  AddOpenSettingsRow(batch, "report.v2.kvt", "/srv/batch/report.v2.kvt");
  AddOpenSettingsRow(batch, "無題", "");
  // The name is the reference row's name with its last extension replaced, so report.v2.kvt gives
  // report.v2.csv. The path is the folder of the row's path with its trailing slash, or empty for
  // a row without one. No selection means the last row.
  const struct {
    std::optional<std::size_t> selected;
    std::string name;
    std::string path;
  } cases[] = {
      {0, "data.csv", "/home/u/sets/"},
      {1, "report.v2.csv", "/srv/batch/"},
      {std::nullopt, "無題.csv", ""},  // the last row, which has no file
  };
  for (const auto& c : cases) {
    // Copied per case so each add starts from the same three rows and lands at index 3.
    Batch edited = batch;
    const std::optional<std::size_t> row = AddCsvRow(edited, c.selected);
    ASSERT_EQ(row, 3u);
    EXPECT_EQ(edited.rows[3], (BatchRow{"結果をCSVファイルにして出力します。", c.name, 13, 0,
                                        c.path, {}}));
  }

  // With no rows and no selection, or a selection past the end, nothing is added and the flag
  // stays clear.
  Batch empty;
  EXPECT_EQ(AddCsvRow(empty, std::nullopt), std::nullopt);
  EXPECT_EQ(AddCsvRow(batch, 3), std::nullopt);
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_FALSE(empty.modified);
}

TEST(BatchEditsTest, ItemTextSetsTheDelayOfEventRowsAndTheDescriptionOfOthers) {
  Batch batch;
  AddShutdownRow(batch);
  AddWaitRow(batch);
  AddFtpCloseRow(batch);
  batch.modified = false;
  // Shutdown and wait rows take a delay: leading blanks are skipped, trailing text ignored, and
  // negative or non-numeric entries give 0. The FTP close row takes the text as its description,
  // shortened by whole characters: 𠮷 is dropped entirely in one case and kept, with only z cut, in
  // the other.
  const struct {
    std::size_t row;
    std::string typed;
    std::string name;
    std::string description;
  } cases[] = {
      {0, "30", "終了までの時間:30秒", "Kovaltからシャットダウン処理を行います"},
      {0, " 45秒", "終了までの時間:45秒", "Kovaltからシャットダウン処理を行います"},
      {0, "-5", "終了までの時間:0秒", "Kovaltからシャットダウン処理を行います"},
      {0, "soon", "終了までの時間:0秒", "Kovaltからシャットダウン処理を行います"},
      {1, "7", "WAIT_TIME: 7", "ウエイト時間（指定秒待ちます）"},
      {2, "30", "FTP-CLOSE:", "30"},
      {2, std::string(126, 'x') + "𠮷", "FTP-CLOSE:", std::string(126, 'x')},
      {2, std::string(125, 'x') + "𠮷z", "FTP-CLOSE:", std::string(125, 'x') + "𠮷"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Batch edited = batch;
    ASSERT_TRUE(EditItemText(edited, c.row, c.typed));
    EXPECT_EQ(edited.rows[c.row].name, c.name);
    EXPECT_EQ(edited.rows[c.row].description, c.description);
    EXPECT_TRUE(edited.modified);
  }
  // A three-row batch has no row 3, so the edit is refused and the flag stays clear.
  EXPECT_FALSE(EditItemText(batch, 3, "x"));
  EXPECT_FALSE(batch.modified);
}

TEST(BatchEditsTest, MovesKeepSelectedBlocksTogether) {
  // Each selected row moves one place unless its block is already at the edge; up with {0, 1, 3},
  // only row 3 swaps with 2, giving 01324. The returned selection is sorted.
  const struct {
    bool up;
    std::vector<std::size_t> selected;
    std::string order;
    std::vector<std::size_t> selected_after;
  } cases[] = {
      {true, {2}, "02134", {1}},
      {true, {3, 1}, "10324", {0, 2}},
      {true, {0, 1, 3}, "01324", {0, 1, 2}},  // the top block stays, the row below moves
      {true, {0}, "01234", {0}},
      {false, {2}, "01324", {3}},
      {false, {1, 2}, "03124", {2, 3}},
      {false, {3, 4}, "01234", {3, 4}},
      {false, {4, 9}, "01234", {4}},  // an index beyond the rows is ignored
  };
  for (const auto& c : cases) {
    Batch batch = Numbered(5);
    const std::vector<std::size_t> after =
        c.up ? MoveRowsUp(batch, c.selected) : MoveRowsDown(batch, c.selected);
    EXPECT_EQ(Order(batch), c.order);
    EXPECT_EQ(after, c.selected_after);
    // The flag is set only when the order really changed.
    EXPECT_EQ(batch.modified, Order(batch) != "01234");
  }
}

TEST(BatchEditsTest, DeleteRemovesEachSelectedRowOnce) {
  Batch batch = Numbered(5);
  // The duplicate 3 and out-of-range 7 are ignored, so rows 1 and 3 go and 0, 2, 4 remain.
  DeleteRows(batch, std::vector<std::size_t>{3, 1, 3, 7});
  EXPECT_EQ(Order(batch), "024");
  EXPECT_TRUE(batch.modified);
  batch.modified = false;
  DeleteRows(batch, std::vector<std::size_t>{});
  EXPECT_FALSE(batch.modified);
}

TEST(BatchEditsTest, RowMenuSetsKindAndConfirmWithCheckMarks) {
  Batch batch = Numbered(1);
  AddFtpCloseRow(batch);
  AddCsvRow(batch, 0);
  batch.modified = false;
  // The settings and FTP close rows offer the menu; the CSV row does not.
  EXPECT_TRUE(OffersRowMenu(batch.rows[0]));
  EXPECT_TRUE(OffersRowMenu(batch.rows[1]));
  EXPECT_FALSE(OffersRowMenu(batch.rows[2]));

  // A new open-settings row counts as the compare kind; event rows check no kind item.
  EXPECT_TRUE(IsKindItemChecked(batch.rows[0], kBatchCompare));
  EXPECT_FALSE(IsKindItemChecked(batch.rows[1], kBatchFtpClose)) << "no item for event rows";
  SetRowKind(batch, 0, kBatchCompare);
  EXPECT_FALSE(batch.modified) << "choosing the current kind changes nothing";
  SetRowKind(batch, 0, kBatchListSynchronise);
  EXPECT_TRUE(batch.modified);
  EXPECT_TRUE(IsKindItemChecked(batch.rows[0], kBatchListSynchronise));
  EXPECT_FALSE(IsKindItemChecked(batch.rows[0], kBatchCompare));

  batch.modified = false;
  SetRowConfirm(batch, 0, 1);
  EXPECT_TRUE(batch.modified);
  EXPECT_TRUE(IsConfirmItemChecked(batch.rows[0], 1));
  EXPECT_FALSE(IsConfirmItemChecked(batch.rows[0], 0));
  // A confirm value of 2 read from a file still checks item 1 and shows as あり.
  batch.rows[0].confirm = 2;  // as read from a file
  EXPECT_TRUE(IsConfirmItemChecked(batch.rows[0], 1));
  EXPECT_EQ(BatchConfirmText(2), "あり");
  // There is no row 3 here, so the kind change is refused.
  EXPECT_FALSE(SetRowKind(batch, 3, 1));
}

}  // namespace
}  // namespace kovalt
