// The extension rule and archive recognition.
#include "core/target/match_extension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovalt {
namespace {

TEST(MatchExtensionTest, ExtensionIsAPrefixOfTheEntryWithoutCase) {
  const std::vector<std::string> ascii = {"html", "htm", "txt"};
  struct Case {
    const char* path;
    int position;
  } cases[] = {
      {"index.HTML", 1}, {"a.ht", 1},    {"a.htm", 1},   {"notes.t", 3}, {"x.txt", 3},
      {"a.tar.gz", 0},   {"README", 0},  {"trailing.", 0}, {"a.html5", 0}, {"dir.txt/x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchExtension(c.path, ascii), c.position) << c.path;
}

TEST(MatchExtensionTest, EmptyEntryEndsTheList) {
  const std::vector<std::string> list = {"zip", "", "txt"};
  EXPECT_EQ(MatchExtension("a.txt", list), 0);
  EXPECT_EQ(MatchExtension("a.z", list), 1);
}

TEST(MatchExtensionTest, ArchiveBitsInTheOrderLzhCabZip) {
  struct Case {
    const char* path;
    int bits;
  } cases[] = {
      {"/a/set.zip", 0x30}, {"/a/set.ZIP", 0x30}, {"/a/old.lzh", 0x10}, {"/a/x.Cab", 0x20},
      {"/a/src.c", 0x20},   {"/a/b.l", 0x10},     {"/a/b.z", 0x30},     {"/a/b.zipx", 0},
      {"/a/b", 0},          {"/a/*.*", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveBitsOf(c.path), c.bits) << c.path;
}

}  // namespace
}  // namespace kovalt
