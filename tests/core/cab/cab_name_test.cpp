// Stored cabinet names: CP932 decoded before '\' splits, UTF-8 only with attribute 0x80, and
// the check that keeps a name inside its destination.
#include "core/backends/cab/cab_name.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

TEST(CabNameTest, DecodesCp932BeforeSplittingOnBackslash) {
  text::Cp932Decoder decoder;  // one for every name, as a listing has
  // 表 is 0x95 0x5C in CP932: its trail byte is the separator's byte.
  EXPECT_EQ(DecodeCabName("sub\\\x95\x5C.txt", false, decoder), "sub/表.txt");
  EXPECT_EQ(DecodeCabName("\x95\x5C\\a.txt", false, decoder), "表/a.txt");
  EXPECT_EQ(DecodeCabName("d\xC3\xA9j\xC3\xA0\\x", true, decoder), "déjà/x");
  // An undecodable byte stays visible rather than vanishing.
  EXPECT_NE(DecodeCabName("a\xFF", false, decoder).find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(DecodeCabName("\x95\x5C", false, decoder), "表");  // and the next decodes as ever
}

TEST(CabNameTest, RefusesNamesThatLeaveTheFolder) {
  struct Case {
    std::string_view name;
    bool safe;
  };
  const Case cases[] = {
      {"a.txt", true},        {"sub/a.txt", true},   {"..a/b..", true},
      {"../x", false},        {"/etc/x", false},     {"a/../../x", false},
      {"a/..", false},        {"\\x", false},        {"C:x", false},
      {"a//b", false},        {"./a", false},        {"", false},
      {std::string_view("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeCabName(c.name), c.safe) << c.name;
  }
}

TEST(CabNameTest, EncodesCp932WhenPossibleElseUtf8) {
  text::Cp932Decoder decoder;
  auto japanese = EncodeCabName("/サブ/表.txt");
  ASSERT_TRUE(japanese);
  EXPECT_FALSE(japanese->utf8);
  EXPECT_EQ(japanese->bytes, "\x83T\x83u\\\x95\x5C.txt");
  EXPECT_EQ(DecodeCabName(japanese->bytes, false, decoder), "サブ/表.txt");

  auto accented = EncodeCabName("/sub/déjà-😀.txt");  // no CP932 form
  ASSERT_TRUE(accented);
  EXPECT_TRUE(accented->utf8);
  EXPECT_EQ(accented->bytes, "sub\\déjà-😀.txt");

  auto utf8 = EncodeCabName("/サブ/表.txt", CabNameForm::kUtf8);
  ASSERT_TRUE(utf8);
  EXPECT_TRUE(utf8->utf8);
  EXPECT_EQ(utf8->bytes, "サブ\\表.txt");
  EXPECT_FALSE(EncodeCabName("/sub/a.txt", CabNameForm::kUtf8)->utf8);  // ASCII stays plain

  EXPECT_EQ(CabRelativePath("a.txt"), "a.txt");
  EXPECT_EQ(CabRelativePath("sub/a.txt"), "/sub/a.txt");
}

TEST(CabNameTest, RefusesNamesItCannotStore) {
  for (const std::string& path :
       {std::string("/../x"), std::string("a\\b"), std::string("/a//b"), std::string(""),
        std::string(256, 'n'), std::string("bad\xFF")}) {
    EXPECT_FALSE(EncodeCabName(path)) << path;
  }
  EXPECT_TRUE(EncodeCabName(std::string(255, 'n')));
}

}  // namespace
}  // namespace kovalt
