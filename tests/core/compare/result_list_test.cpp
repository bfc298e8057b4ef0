#include "core/syncset/result_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/syncset/sync_set.h"

namespace kovalt {
namespace {

CResultRow Row(char letter, std::string path, std::uint32_t code, std::string action = "") {
  CResultRow row;
  row.folder_letter = letter;
  row.relative_path = std::move(path);
  row.action_code = code;
  row.action_text = std::move(action);
  return row;
}

std::vector<std::string> Paths(const std::vector<CResultRow>& rows) {
  std::vector<std::string> paths;
  for (const CResultRow& row : rows) paths.push_back(row.relative_path.String());
  return paths;
}

TEST(RegisterRowTest, CheckingRunsAppendEveryRow) {
  CKovaltDoc doc;
  EXPECT_EQ(RegisterRow(doc, Row('A', "/a", 1), false), 0u);
  EXPECT_EQ(RegisterRow(doc, Row('A', "/a", 2), false), 1u);  // a cabinet's second pass
  ASSERT_EQ(doc.rows.size(), 2u);
  EXPECT_EQ(doc.rows[1].array_index, 1);
}

TEST(RegisterRowTest, LaterRunsUpdateRowsInPlace) {
  CKovaltDoc doc;
  for (const char* path : {"/a", "/b"}) RegisterRow(doc, Row('A', path, 1), false);
  RegisterRow(doc, Row('B', "/a", 1), false);
  doc.rows[1].list_position = 7;
  doc.row_index.clear();  // as a run does when it starts

  CResultRow executed = Row('A', "/b", 17, "コピー完了。");
  executed.array_index = 99;
  EXPECT_EQ(RegisterRow(doc, executed, true), 1u);
  EXPECT_EQ(doc.rows.size(), 3u);
  EXPECT_EQ(doc.rows[1].action_code, 17u);
  EXPECT_EQ(doc.rows[1].list_position, 7);
  EXPECT_EQ(doc.rows[1].array_index, 1);

  // The same path at another folder letter is another row; a new key is appended and found
  // again by the next registration.
  EXPECT_EQ(RegisterRow(doc, Row('B', "/a", 21), true), 2u);
  EXPECT_EQ(RegisterRow(doc, Row('C', "/a", 5), true), 3u);
  EXPECT_EQ(RegisterRow(doc, Row('C', "/a", 21), true), 3u);
  EXPECT_EQ(doc.rows.size(), 4u);
  EXPECT_EQ(doc.rows[3].action_code, 21u);
  EXPECT_EQ(doc.rows[3].array_index, 3);
}

TEST(ResultListModelTest, RefreshAndShowFollowTheFilter) {
  std::vector<CResultRow> rows = {Row('A', "/1", 1), Row('A', "/2", 2), Row('A', "/3", 17),
                                  Row('A', "/4", 4), Row('A', "/5", 9)};
  ResultListModel list;
  list.set_filter(1);
  EXPECT_EQ(list.Refresh(rows), 3u);
  EXPECT_EQ(list.RowOf(1), 2u);
  EXPECT_EQ(rows[1].list_position, -1);
  EXPECT_EQ(rows[4].list_position, 2);
  EXPECT_EQ(list.RowOf(3), std::nullopt);

  // A shown row is updated where it is; a row that now passes is appended; others stay out.
  EXPECT_EQ(list.ShowRow(rows, 2), 1u);
  rows[3].action_code = 5;
  EXPECT_EQ(list.ShowRow(rows, 3), 3u);
  EXPECT_EQ(rows[3].list_position, 3);
  EXPECT_EQ(list.ShowRow(rows, 1), std::nullopt);
  EXPECT_EQ(list.ShowRow(rows, 50), std::nullopt);
  EXPECT_EQ(list.ItemCount(), 4u);
}

TEST(ResultListModelTest, ShowsMoreRowsThanSixteenBitsCanNumber) {
  std::vector<CResultRow> rows(70'000, Row('A', "/x", 1));
  ResultListModel list;
  ASSERT_EQ(list.Refresh(rows), 70'000u);
  EXPECT_EQ(list.RowOf(65'537), 65'537u);
  rows[65'537].action_code = 17;
  EXPECT_EQ(list.ShowRow(rows, 65'537), 65'537u);
}

TEST(ResultListModelTest, WithdrawAndAllowActions) {
  std::vector<CResultRow> rows = {Row('A', "/missing", 5, "コピーします。"),
                                  Row('A', "/newer", 8, "何もしません。"),
                                  Row('A', "/same", 2, "何もしません。")};
  ResultListModel list;
  list.Refresh(rows);
  const std::size_t missing_item[] = {0};
  EXPECT_EQ(list.WithdrawActions(rows, missing_item), 1u);
  EXPECT_EQ(rows[0].action_code, 4u);
  EXPECT_EQ(rows[0].action_text, "何もしません。");
  EXPECT_TRUE(list.edited());

  const std::size_t all[] = {0, 1, 2, 40};  // item 40 is left from an older list
  EXPECT_EQ(list.AllowActions(rows, all, kListUpdate), 3u);
  EXPECT_EQ(rows[0].action_code, 5u);
  EXPECT_EQ(rows[0].action_text, "コピーします。");
  EXPECT_EQ(rows[1].action_code, 9u);
  EXPECT_EQ(rows[1].action_text, "上書きコピーします。");
  EXPECT_EQ(rows[2].action_code, 3u);
  EXPECT_EQ(list.AllowActions(rows, all, kListUpdate), 0u);  // already allowed

  list.WithdrawActions(rows, all);
  list.AllowActions(rows, all, kListDelete);
  EXPECT_EQ(rows[1].action_text, "削除します。");
}

TEST(ResultListModelTest, RemoveRowsChecksNamesAndRenumbers) {
  CKovaltDoc doc;
  for (const char* path : {"/a", "/b", "/c", "/d", "/e"}) {
    RegisterRow(doc, Row('A', path, std::string(path) == "/c" ? 2 : 1), false);
  }
  ResultListModel list;
  list.set_filter(1);  // items: /a /b /d /e
  list.Refresh(doc.rows);
  const SelectedItem selected[] = {{0, "/a"}, {1, "/stale name"}, {2, "/d"}};
  EXPECT_EQ(list.RemoveRows(doc, selected), 1u);  // /e followed the last removed item
  EXPECT_EQ(Paths(doc.rows), (std::vector<std::string>{"/b", "/c", "/e"}));
  for (std::size_t i = 0; i < doc.rows.size(); ++i) EXPECT_EQ(doc.rows[i].array_index, int(i));
  EXPECT_EQ(doc.row_index.Find(doc.rows, 1, "/e"), 2u);
  EXPECT_EQ(list.ItemCount(), 2u);
  EXPECT_TRUE(list.edited());

  const SelectedItem last[] = {{1, "/e"}};
  EXPECT_EQ(list.RemoveRows(doc, last), std::nullopt);  // nothing follows
  EXPECT_EQ(doc.rows.size(), 2u);
}

}  // namespace
}  // namespace kovalt
