/*
 * Tests the named extension sets. ParseExtensionSets turns alternating name and entry lines into
 * pairs, and FormatExtensionSets writes them back as CRLF lines in code page 932. The file
 * functions round-trip sets through a temporary folder for each process. OfferedExtensionSets
 * falls back to four built-in sets when nothing was read, and ApplyEntryText puts a set's comma
 * list into a sync set's filter list.
 */
#include "core/syncset/extension_sets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/syncset/filter_lists.h"

namespace kovalt {
namespace {

TEST(ExtensionSetsTest, ParsesNameAndEntryLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<ExtensionSet> sets;
  };
  // A trailing name without an entry line gets an empty entry, and empty lines still count as a
  // name or an entry, so "\r\n\r\nA\r\n" gives two sets.
  const Case cases[] = {
      {"CRLF", "Web\r\nhtml,htm\r\nPics\r\npng,jpg\r\n", {{"Web", "html,htm"}, {"Pics", "png,jpg"}}},
      {"odd line count", "Web\r\nhtml\r\nLast\r\n", {{"Web", "html"}, {"Last", ""}}},
      {"LF, no final line end", "Web\nhtml\nPics\npng", {{"Web", "html"}, {"Pics", "png"}}},
      {"empty lines kept", "\r\n\r\nA\r\n", {{"", ""}, {"A", ""}}},
      {"code page 932", "\x89\xe6\x91\x9c\r\njpg\r\n", {{"画像", "jpg"}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseExtensionSets(c.bytes), c.sets) << c.name;
}

// Every set is written as two lines, so an empty entry still ends with its own CRLF.
TEST(ExtensionSetsTest, FormatsCrLfLinesInCodePage932) {
  EXPECT_EQ(FormatExtensionSets({{"画像", "jpg,png"}, {"Last", ""}}),
            "\x89\xe6\x91\x9c\r\njpg,png\r\nLast\r\n\r\n");
}

class ExtensionSetFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes running at the same time apart, and
    // TearDown removes the whole folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("kovalt_extsets_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    path_ = dir_ / kExtensionSetFileName;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path path_;
};

TEST_F(ExtensionSetFileTest, MissingOrEmptyFileOffersTheBuiltInSets) {
  const std::vector<ExtensionSet> missing = ReadExtensionSetFile(path_);
  EXPECT_TRUE(missing.empty());
  const std::vector<ExtensionSet>& offered = OfferedExtensionSets(missing);
  ASSERT_EQ(offered.size(), 4u);
  EXPECT_EQ(offered[0].name, "C++/C");
  EXPECT_EQ(offered[1], (ExtensionSet{"Graphic Resource", "png,jpg,jpeg,gif,tiff,flv,mov,avi"}));
  EXPECT_EQ(offered[3], (ExtensionSet{".svn folder exclude", ".svn"}));

  // A file that exists but is empty also reads as no sets, so the built-ins are still offered.
  std::ofstream(path_).close();
  EXPECT_EQ(OfferedExtensionSets(ReadExtensionSetFile(path_)).size(), 4u);
}

TEST_F(ExtensionSetFileTest, WrittenSetsReadBackAndLineBreaksAreRefused) {
  const std::vector<ExtensionSet> sets = {{"写真, 動画", "jpg,mov"}, {"Src", ""}};
  std::error_code ec;
  ASSERT_TRUE(WriteExtensionSetFile(path_, sets, ec)) << ec.message();
  EXPECT_EQ(ReadExtensionSetFile(path_), sets);
  EXPECT_EQ(OfferedExtensionSets(ReadExtensionSetFile(path_)), sets);

  // A name holding a line break would come back as extra lines when read, so the write is refused
  // with invalid_argument and the earlier file is left as it was.
  EXPECT_FALSE(WriteExtensionSetFile(path_, {{"bad\nname", "x"}}, ec));
  EXPECT_EQ(ec, std::errc::invalid_argument);
  EXPECT_EQ(ReadExtensionSetFile(path_), sets) << "the old file stays";
}

TEST(ExtensionSetsTest, BuiltInSetReplacesTheShownList) {
  SyncSet set;
  set.form.file_name_mode = 1;
  set.doc.name_only = {"old"};
  // Entry 1 is the "Graphic Resource" set checked above, and its comma list replaces the old
  // name_only list rather than adding to it.
  ApplyEntryText(set, FilterKind::kFileName, BuiltInExtensionSets()[1].entry_text);
  EXPECT_EQ(set.doc.name_only, (std::vector<std::string>{"png", "jpg", "jpeg", "gif", "tiff",
                                                         "flv", "mov", "avi"}));
}

}  // namespace
}  // namespace kovalt
