#include "core/syncset/result_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/syncset/sync_set.h"

namespace kovalt {
namespace {

struct RowShape {
  const char* path;
  const char* base_time;  // "YYYY/MM/DD,hh:mm"
  const char* comp_time;
  std::uint64_t base_size;
  std::uint64_t comp_size;
  const char* result;
  const char* action;
};

RowStamp Stamp(std::string_view text) {
  RowStamp stamp;
  if (text.size() < 2) return stamp;
  stamp.SetCentury(text[0], text[1]);
  stamp.SetText(text.substr(2));
  return stamp;
}

std::vector<CResultRow> Rows(const std::vector<RowShape>& specs) {
  std::vector<CResultRow> rows;
  for (const RowShape& s : specs) {
    CResultRow row;
    row.relative_path = s.path;
    row.base_stamp = Stamp(s.base_time);
    row.comp_stamp = Stamp(s.comp_time);
    row.base_size = s.base_size;
    row.comp_size = s.comp_size;
    row.result_text = s.result;
    row.action_text = s.action;
    row.array_index = static_cast<std::int32_t>(rows.size());
    rows.push_back(row);
  }
  return rows;
}

// The original positions of the rows, in their sorted order.
std::vector<int> Order(std::vector<CResultRow> rows, int mode, bool second) {
  SortResultRows(rows, mode, second);
  std::vector<int> order;
  for (const CResultRow& row : rows) order.push_back(row.array_index);
  return order;
}

TEST(ResultSortTest, EveryModeInBothDirections) {
  // U+1F600 (a surrogate pair) sorts before U+FF21 by UTF-16 code units, after it by bytes.
  const std::vector<CResultRow> rows = Rows({
      {"/Sub/b.txt", "2024/01/02,10:00", "2024/01/01,09:00", 10, 300, "Ａ", "x"},
      {"a.txt", "2024/01/02,10:00", "2024/01/03,09:00", 300, 10, "😀", "y"},
      {"/sub/A.TXT", "2024/01/01,10:00", "2024/01/02,09:00", 300, 20, "Ａ", "x"},
      {"/other/a.txt", "2024/01/02,10:00", "2024/01/02,09:00", 20, 20, "B", "y"},
  });
  struct Case {
    int mode;
    std::vector<int> first;
    std::vector<int> second;
  };
  const Case cases[] = {
      // name part without case, then base time, then path without case
      {kSortFileName, {2, 3, 1, 0}, {0, 1, 3, 2}},
      // path without case, then base time
      {kSortPath, {3, 2, 0, 1}, {1, 0, 2, 3}},
      {kSortBaseTime, {2, 0, 3, 1}, {1, 3, 0, 2}},
      {kSortCompTime, {0, 2, 3, 1}, {1, 3, 2, 0}},
      {kSortAction, {0, 2, 3, 1}, {1, 3, 2, 0}},
      {kSortResult, {3, 1, 0, 2}, {2, 0, 1, 3}},
      // sizes: largest first, equal sizes by path
      {kSortBaseSize, {2, 1, 3, 0}, {0, 3, 1, 2}},
      {kSortCompSize, {0, 3, 2, 1}, {1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(Order(rows, c.mode, false), c.first);
    EXPECT_EQ(Order(rows, c.mode, true), c.second);
  }
}

TEST(ResultSortTest, EqualKeysKeepTheirPresentOrderInBothDirections) {
  const std::vector<CResultRow> rows = Rows({
      {"/A", "2024/01/01,10:00", "", 5, 0, "", ""},
      {"/a", "2024/01/01,10:00", "", 5, 0, "", ""},
      {"/b", "2024/01/01,10:00", "", 5, 0, "", ""},
  });
  EXPECT_EQ(Order(rows, kSortPath, false), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Order(rows, kSortPath, true), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(Order(rows, 8, false), (std::vector<int>{0, 1, 2}));  // unknown mode
}

TEST(ResultSortTest, KeysThatDifferFarIntoALongSharedBeginning) {
  const char* kTime = "2024/01/01,10:00";
  const std::vector<CResultRow> rows = Rows({
      {"/a/long/shared/folder/name/file-b", kTime, kTime, 0, 0, "", ""},
      {"/a/long/shared/folder/name/file-a-longer-name-than-the-others", kTime, kTime, 0, 0, "",
       ""},
      {"/a/long/shared/folder/name/file-a", kTime, kTime, 0, 0, "", ""},
      {"/a/long/shared/folder/name/file-b", kTime, kTime, 0, 0, "", ""},
  });
  EXPECT_EQ(Order(rows, kSortPath, false), (std::vector<int>{2, 1, 0, 3}));
  EXPECT_EQ(Order(rows, kSortPath, true), (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(Order(rows, kSortBaseTime, false), (std::vector<int>{2, 1, 0, 3}));
}

TEST(ResultSortTest, SortAfterRunFollowsExecSort) {
  CKovaltDoc doc;
  doc.rows = Rows({{"/b", "2024/01/01,10:00", "", 0, 0, "", ""},
                   {"/a", "2024/01/03,10:00", "", 0, 0, "", ""},
                   {"/c", "2024/01/02,10:00", "", 0, 0, "", ""}});
  RebuildRowIndex(doc);
  bool second = false;
  SortAfterRun(doc, -1, second);
  EXPECT_EQ(doc.rows[0].relative_path, "/b");
  SortAfterRun(doc, 0, second);
  EXPECT_EQ(doc.rows[0].relative_path, "/a");
  EXPECT_FALSE(second);
  SortAfterRun(doc, 1, second);  // newest first
  EXPECT_TRUE(second);
  EXPECT_EQ(doc.rows[0].relative_path, "/a");
  EXPECT_EQ(doc.rows[1].relative_path, "/c");
  EXPECT_EQ(doc.row_index.Find(doc.rows, 0 - 64, "/c"), 1u);  // the index follows the rows
}

TEST(ResultSortTest, ColumnClicksChooseModeAndDirection) {
  ResultSortState state;
  EXPECT_EQ(state.Click(0, false, 0), kSortPath);
  EXPECT_FALSE(state.second_direction);
  EXPECT_EQ(state.Click(0, false, 1), kSortFileName);
  EXPECT_TRUE(state.second_direction);
  EXPECT_EQ(state.Click(3, true, 0), kSortBaseSize);
  EXPECT_FALSE(state.second_direction);
  EXPECT_EQ(state.Click(3, true, 0), kSortBaseSize);
  EXPECT_TRUE(state.second_direction);
  EXPECT_EQ(state.Click(4, false, 0), kSortAction);
  EXPECT_FALSE(state.second_direction);
  EXPECT_EQ(state.Click(5, true, 0), kSortCompSize);
  EXPECT_EQ(state.Click(7, true, 0), -1);
  EXPECT_EQ(state.sorted_column, 5);
}

}  // namespace
}  // namespace kovalt
