// The ASCII extension list: ASCII_EXT values read into the table and written back, and the
// transfer page's additions.
#include "core/remote/ascii_extensions.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using List = std::vector<std::string>;

TEST(AsciiExtensionsTest, StoredValuesGiveTheTable) {
  std::string thirty_five;
  for (int i = 0; i < 35; ++i) thirty_five += "e" + std::to_string(i) + ",";
  struct Case {
    std::string value;
    List list;
  } cases[] = {
      {"-", {"html", "htm", "txt"}},
      {"c,h,cpp", {"c", "h", "cpp"}},
      {"abcdefghij,テキスト文書です", {"abcdef", "テキスト文書"}},
      {"html,,txt", {"html"}},  // an empty piece ends the table
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadAsciiExtensions(c.value), c.list) << c.value;
  const List many = LoadAsciiExtensions(thirty_five);
  EXPECT_EQ(many.size(), kMaxAsciiExtensions);
  EXPECT_EQ(many.back(), "e29");
  EXPECT_EQ(LoadAsciiExtensions(JoinAsciiExtensions(many)), many);
}

TEST(AsciiExtensionsTest, AdditionsAreRefusedWhenEmptyWithACommaOrFull) {
  List list;
  EXPECT_EQ(AddAsciiExtension(list, ""), AddAsciiResult::kEmpty);
  EXPECT_EQ(AddAsciiExtension(list, "a,b"), AddAsciiResult::kComma);
  EXPECT_EQ(AddAsciiExtension(list, "markdown"), AddAsciiResult::kAdded);
  EXPECT_EQ(list, List{"markdo"});
  while (list.size() < kMaxAsciiExtensions) {
    ASSERT_EQ(AddAsciiExtension(list, "x"), AddAsciiResult::kAdded);
  }
  EXPECT_EQ(AddAsciiExtension(list, "y"), AddAsciiResult::kFull);
  EXPECT_EQ(list.size(), kMaxAsciiExtensions);
}

}  // namespace
}  // namespace kovalt
