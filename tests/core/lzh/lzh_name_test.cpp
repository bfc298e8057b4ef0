/*
 * Tests the LZH name helpers: which stored names are safe to extract, how names become relative
 * paths, how the legacy, UTF-16 and Unix name fields are decoded and ranked, and how a path is
 * encoded back to CP932 name and folder bytes or refused.
 */
#include "core/backends/lzh/lzh_name.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

TEST(LzhNameTest, SafeNamesStayInsideTheirFolder) {
  struct Case {
    std::string_view name;
    bool safe;
  };
  // Only a whole ".." component is unsafe, so "a..b/c" passes. The NUL case is given its length
  // because a string_view built from the literal alone would stop at the NUL.
  const Case cases[] = {
      {"a.txt", true},         {"sub/a.txt", true},     {"sub/", true},
      {"a..b/c", true},        {"../x", false},         {"/etc/x", false},
      {"a/../../x", false},    {"a/..", false},         {"\\x", false},
      {"a\\..\\x", false},     {"C:/x", false},         {"", false},
      {"./", false},           {std::string_view("a\0b", 3), false},
  };
  // Streaming the name shows which case failed.
  for (const Case& c : cases) EXPECT_EQ(IsSafeLzhName(c.name), c.safe) << c.name;
}

TEST(LzhNameTest, RelativePathsTakeKovaltsForm) {
  EXPECT_EQ(LzhRelativePath("a.txt"), "a.txt");
  // A path with a folder gets a leading '/', while a single name stays bare, as "sub/" becoming
  // "sub" shows. Trailing slashes, "./" and doubled slashes are dropped.
  EXPECT_EQ(LzhRelativePath("sub/a.txt"), "/sub/a.txt");
  EXPECT_EQ(LzhRelativePath("sub/deeper/"), "/sub/deeper");
  EXPECT_EQ(LzhRelativePath("sub/"), "sub");
  EXPECT_EQ(LzhRelativePath("./sub//a"), "/sub/a");
}

TEST(LzhNameTest, LegacyNamesAreDecodedBeforeTheyAreSplit) {
  LzhNameFields fields;
  // Splitting at backslashes before decoding would cut this character at its second byte.
  fields.name = "sub\\\x95\x5C.txt";  // 表 ends in the byte of '\'
  EXPECT_EQ(DecodeLzhName(fields), "sub/表.txt");

  fields.folder = std::string("\x95\x5C\xFF" "b\xFF", 5);  // folders 表 and b, ended by 0xFF
  fields.name = "c.txt";
  EXPECT_EQ(DecodeLzhName(fields), "表/b/c.txt");
}

TEST(LzhNameTest, Utf16FieldsWinOverTheLegacyOnes) {
  LzhNameFields fields;
  fields.name = "____.txt";
  fields.folder = std::string("old\xFF", 4);
  // With utf16_name set, the legacy name is ignored, but the legacy folder still applies until
  // utf16_folder is set.
  fields.utf16_name = std::string("\x5C\xD5\x00\xAC.\0t\0", 8);  // 한가.t
  EXPECT_EQ(DecodeLzhName(fields), "old/한가.t");
  // A backslash in the UTF-16 folder separates folders, giving d/e.
  fields.utf16_folder = std::string("d\0\\\0e\0", 6);
  EXPECT_EQ(DecodeLzhName(fields), "d/e/한가.t");
}

TEST(LzhNameTest, UnixArchivesMayHoldUtf8) {
  LzhNameFields fields;
  fields.name = "日本.txt";
  fields.unix_origin = true;
  EXPECT_EQ(DecodeLzhName(fields), "日本.txt");
  fields.unix_origin = false;  // the same bytes read as CP932 are something else
  // Only inequality is checked.
  EXPECT_NE(DecodeLzhName(fields), "日本.txt");
}

TEST(LzhNameTest, EncodingGivesCp932WithFolderBytes) {
  EncodedLzhName encoded;
  // With the flag false, the last component is the name and each folder ends with 0xFF.
  ASSERT_TRUE(EncodeLzhName("/sub/表/a.txt", false, encoded).Ok());
  EXPECT_EQ(encoded.folder, std::string("sub\xFF\x95\x5C\xFF", 7));
  EXPECT_EQ(encoded.name, "a.txt");
  ASSERT_TRUE(EncodeLzhName("top", false, encoded).Ok());
  EXPECT_EQ(encoded.folder, "");
  EXPECT_EQ(encoded.name, "top");
  // With the flag true, the whole path goes into the folder bytes and the name is empty.
  ASSERT_TRUE(EncodeLzhName("/sub/deeper", true, encoded).Ok());
  EXPECT_EQ(encoded.folder, "sub\xFF" "deeper\xFF");
  EXPECT_EQ(encoded.name, "");
}

TEST(LzhNameTest, NamesThatCannotBeStoredAreRefused) {
  // Characters outside CP932, empty, "." or ".." components, backslashes, the empty path and the
  // root are all refused.
  for (const std::string_view name :
       {"한글.txt", "/sub/한/a", "a//b", "../x", "/a/./b", "a\\b", "", "/"}) {
    EncodedLzhName encoded;
    const LzhStatus status = EncodeLzhName(name, false, encoded);
    EXPECT_FALSE(status.Ok()) << name;
  }
  EncodedLzhName encoded;
  // The error text names the encoding that could not hold the name.
  EXPECT_NE(EncodeLzhName("한글.txt", false, encoded).error.find("CP932"), std::string::npos);
}

}  // namespace
}  // namespace kovalt
