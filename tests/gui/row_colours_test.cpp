#include "gui/row_colours.h"

#include <gtest/gtest.h>

namespace kovalt::gui {
namespace {

TEST(RowColoursTest, FirstMatchingStateWins) {
  const QColor grey_blue(173, 192, 194);
  const QColor red(250, 60, 60);
  struct Case {
    std::uint32_t code;
    std::optional<QColor> colour;
  };
  const Case cases[] = {
      {1, std::nullopt},                 // overwrite pending: window colour
      {5, std::nullopt},                 // copy pending
      {9, QColor(240, 170, 90)},         // comparison newer, allowed
      {8, QColor(240, 170, 90)},
      {2, grey_blue},                    // same
      {4, grey_blue},                    // missing, no action
      {17, grey_blue},                   // done
      {33, red},                         // failed, although bit 1 is set
      {65, QColor(230, 230, 60)},        // skipped
      {65 | 32, QColor(230, 230, 60)},
  };
  for (const Case& c : cases) EXPECT_EQ(ResultRowBackground(c.code), c.colour) << c.code;
}

}  // namespace
}  // namespace kovalt::gui
