#include "gui/column_widths.h"

#include <gtest/gtest.h>

namespace kovalt::gui {
namespace {

using Widths = std::vector<int>;

TEST(ResultColumnWidthsTest, FirstSizingSharesTheWidth) {
  ResultColumnWidths five(false);
  five.Resize(1000);
  EXPECT_EQ(five.Widths(), (Widths{350, 270, 110, 110, 160}));
  ResultColumnWidths seven(true);
  seven.Resize(1200);
  EXPECT_EQ(seven.Widths(), (Widths{350, 270, 110, 100, 110, 100, 160}));
}

TEST(ResultColumnWidthsTest, OnlySmallChangesMoveTheColumns) {
  struct Case {
    int new_width;
    Widths expected;
  };
  // From 1000 wide: +3 and +33 leave the widths, +20 adds 4 to each, -7 takes 1 from each.
  const Case cases[] = {
      {1003, {350, 270, 110, 110, 160}},
      {1033, {350, 270, 110, 110, 160}},
      {1020, {354, 274, 114, 114, 164}},
      {993, {349, 269, 109, 109, 159}},
  };
  for (const Case& c : cases) {
    ResultColumnWidths widths(false);
    widths.Resize(1000);
    widths.Resize(c.new_width);
    EXPECT_EQ(widths.Widths(), c.expected) << c.new_width;
  }
}

TEST(ResultColumnWidthsTest, TheWidthIsRememberedAfterEverySizing) {
  ResultColumnWidths widths(false);
  widths.Resize(1000);
  widths.Resize(1100);  // too large a change: widths stay, 1100 is remembered
  widths.Resize(1110);
  EXPECT_EQ(widths.Widths(), (Widths{352, 272, 112, 112, 162}));
}

TEST(ResultColumnWidthsTest, SizeColumnsOnAndOff) {
  ResultColumnWidths widths(false);
  widths.Resize(1000);
  widths.SetSizeColumns(true);
  EXPECT_EQ(widths.Widths(), (Widths{280, 216, 110, 75, 110, 75, 160}));
  widths.SetSizeColumns(false);
  EXPECT_EQ(widths.Widths(), (Widths{350, 270, 110, 110, 160}));
}

TEST(ResultColumnWidthsTest, SwitchingBeforeTheFirstSizingWaitsForIt) {
  ResultColumnWidths widths(false);
  widths.SetSizeColumns(true);
  EXPECT_TRUE(widths.Widths().empty());
  widths.Resize(1200);
  EXPECT_EQ(widths.Widths().size(), 7u);
  EXPECT_EQ(widths.Widths()[0], 350);
}

TEST(ResultColumnWidthsTest, TimeAndSizeColumnsKeepTheirTextWidth) {
  // 1000 wide: the time columns need 150 (shares give 110); the 80 pixels come out of the
  // name, result and action columns by their widths, and the columns still fill the list.
  ResultColumnWidths widths(false);
  widths.SetMinimums({0, 0, 150, 150, 0});
  widths.Resize(1000);
  const Widths five = widths.Widths();
  EXPECT_EQ(five[2], 150);
  EXPECT_EQ(five[3], 150);
  EXPECT_EQ(five[0] + five[1] + five[2] + five[3] + five[4], 1000);
  EXPECT_GT(five[0], five[1]);
  EXPECT_GT(five[1], five[4]);
  widths.Resize(990);  // a small change moves every column but these
  EXPECT_EQ(widths.Widths()[2], 150);

  // The size columns are raised as well; a narrow list keeps the others at a usable width.
  widths.SetMinimums({0, 0, 150, 0, 150, 0, 0});
  widths.SetSizeColumns(true);
  widths.SetMinimums({0, 0, 150, 170, 150, 170, 0});
  EXPECT_EQ(widths.Widths()[3], 170);
  EXPECT_EQ(widths.Widths()[5], 170);
  ResultColumnWidths narrow(false);
  narrow.SetMinimums({0, 0, 300, 300, 0});
  narrow.Resize(500);
  EXPECT_EQ(narrow.Widths(), (Widths{60, 60, 300, 300, 60}));
}

TEST(FolderColumnWidthTest, FirstSizingAndLaterChanges) {
  FolderColumnWidth column;
  EXPECT_EQ(column.Resize(0), std::nullopt);
  EXPECT_EQ(column.Resize(700), 600);  // 700 - 700 / 7
  // A change of 1 to 80 pixels scales the column.
  EXPECT_EQ(column.Resize(770), 660);
  // A change beyond 80 applies the corrected width at once: 660 stays (not above 700).
  EXPECT_EQ(column.Resize(900), 660);
  // A shrinking change beyond 80 corrects without applying.
  column.Dragged(950);
  EXPECT_EQ(column.Resize(700), std::nullopt);
  EXPECT_EQ(column.Column(), 475);
}

TEST(FolderColumnWidthTest, NarrowColumnsGoBackToTheFirstWidth) {
  FolderColumnWidth column;
  column.Resize(700);
  column.Dragged(90);
  EXPECT_EQ(column.Resize(800), 600);
}

TEST(FolderColumnWidthTest, AWideKeptColumnIsKept) {
  FolderColumnWidth column;
  column.SetInitial(500);
  EXPECT_EQ(column.Resize(700), 500);
}

}  // namespace
}  // namespace kovalt::gui
