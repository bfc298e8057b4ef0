#include "core/syncset/row_display.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

TEST(RowDisplayTest, SizeTextsOfEachMode) {
  struct Case {
    std::uint64_t size;
    const char* bytes;
    const char* kib;
    const char* both;
  };
  const Case cases[] = {
      {0, "0", "0", "0"},
      {1000, "1000", "1,000", "1,000"},
      {1023, "1023", "1,023", "1,023"},
      {1024, "1024", "1KB", "1KB(1,024)"},
      {1536, "1536", "1.51KB", "1.51KB(1,536)"},
      {1029, "1029", "1.5KB", "1.5KB(1,029)"},  // remainder 5 has one digit
      {1'048'576, "1048576", "1,024KB", "1,024KB(1,048,576)"},
      {5'000'000'123, "5000000123", "4,882,812.63KB", "4,882,812.63KB(5,000,000,123)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(FormatSizeText(c.size, 0), c.bytes);
    EXPECT_EQ(FormatSizeText(c.size, 1), c.kib);
    EXPECT_EQ(FormatSizeText(c.size, 2), c.both);
  }
}

TEST(RowDisplayTest, ImageIndexByActionCode) {
  const std::pair<std::uint32_t, int> cases[] = {
      {0, 8}, {1, 1}, {2, 0}, {3, 1}, {4, 8}, {5, 5}, {8, 2}, {9, 1},
      {17, 1}, {33, 3}, {37, 3}, {21, 1}, {69, 1}, {72, 2}};
  for (const auto& [code, image] : cases) EXPECT_EQ(RowImageIndex(code), image) << code;
}

TEST(RowDisplayTest, CellTexts) {
  CResultRow row;
  row.relative_path = "/sub/a.txt";
  row.result_text = "更新対象です。";
  row.base_stamp = FormatRowStamp(0);
  row.comp_stamp.SetCentury('2', '0');
  row.comp_stamp.SetText("24/03/05,07:08");
  row.folder_letter = 'B';
  row.base_size = 1536;
  row.comp_size = 1000;
  row.action_text = "上書きコピーします。";
  EXPECT_EQ(CellText(row, ResultColumn::kName, 0), "/sub/a.txt");
  EXPECT_EQ(CellText(row, ResultColumn::kResult, 0), "更新対象です。");
  EXPECT_EQ(CellText(row, ResultColumn::kBaseTime, 0), "基-  /  /  ,  :  ");
  EXPECT_EQ(CellText(row, ResultColumn::kBaseSize, 2), "1.51KB(1,536)");
  EXPECT_EQ(CellText(row, ResultColumn::kCompTime, 0), "B-24/03/05,07:08");
  EXPECT_EQ(CellText(row, ResultColumn::kCompSize, 0), "1000");
  EXPECT_EQ(CellText(row, ResultColumn::kAction, 0), "上書きコピーします。");
}

}  // namespace
}  // namespace kovalt
