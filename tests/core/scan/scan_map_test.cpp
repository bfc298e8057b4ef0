// The scan map: identity of keys, order, replacement in place, the case flag, growth.
#include "core/scan/scan_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/rows/row_path.h"

#include "platform/text/case_fold.h"

namespace kovalt {
namespace {

CGather Rec(std::string path, std::int64_t time, bool folder = false) {
  return {std::move(path), time, 10, kKindLocal, 0, folder ? std::uint8_t{1} : std::uint8_t{0},
          0};
}

TEST(ScanMapTest, FileAndFolderOfTheSamePathAreTwoEntries) {
  ScanMap map;
  EXPECT_TRUE(map.Add(Rec("data", 1), false));
  EXPECT_TRUE(map.Add(Rec("data", 2, true), false));
  EXPECT_EQ(map.Size(), 2u);
  EXPECT_EQ(map.At(map.Find("data", false, false)).time, 1);
  EXPECT_EQ(map.At(map.Find("data", true, false)).time, 2);
  EXPECT_EQ(map.Find("Data", true, true), ScanMap::kNotFound);
}

TEST(ScanMapTest, IteratesInFirstAddedOrderAndReplacesInPlace) {
  ScanMap map;
  for (const char* path : {"z.txt", "/sub/b.txt", "a.txt", "/sub/deeper/c.txt", "/sub"}) {
    map.Add(Rec(path, 1), true);
  }
  EXPECT_FALSE(map.Add(Rec("/sub/b.txt", 7), true));
  std::vector<std::string> paths;
  for (const CGather& g : map) paths.push_back(g.relative_path);
  EXPECT_EQ(paths, (std::vector<std::string>{"z.txt", "/sub/b.txt", "a.txt",
                                             "/sub/deeper/c.txt", "/sub"}));
  EXPECT_EQ(map.At(1).time, 7);
}

TEST(ScanMapTest, CaseFlagDecidesAtEachLookup) {
  struct Case {
    const char* stored;
    const char* looked_up;
    bool equal_without_case;
  } cases[] = {
      {"/Sub/Read.TXT", "/sub/read.txt", true},
      {"Ä.txt", "ä.TXT", true},
      {"/Straße/x", "/STRASSE/X", true},
      {"/\xE2\x84\xAA/a", "/k/A", true},  // KELVIN SIGN folds to k
      {"/a/b.txt", "/a/b.txt2", false},
      {"/a/b.txt", "/a.b.txt", false},
      {"/ab/c", "/a/bc", false},
      {"x\xFF", "X\xFE", false},  // ill-formed bytes stay themselves
      {"/報告書/データ ABC.txt", "/報告書/データ abc.TXT", true},
      {"/報告書/Ａ.txt", "/報告書/ａ.txt", true},  // full-width letters fold too
      {"/報告書/x", "/報告書/y", false},
      {"/\xE3\x81" "A", "/\xE3\x81" "a", true},  // a cut sequence takes the full folding
  };
  for (const Case& c : cases) {
    ScanMap map;
    map.Add(Rec(c.stored, 1), false);
    const bool found_without_case = map.Find(c.looked_up, false, false) != ScanMap::kNotFound;
    EXPECT_EQ(found_without_case, c.equal_without_case) << c.stored << " / " << c.looked_up;
    EXPECT_EQ(map.Find(c.looked_up, false, true), ScanMap::kNotFound) << c.looked_up;
    EXPECT_EQ(map.Find(c.stored, false, true), 0u) << c.stored;
  }
}

// Keys of kana and ideographs are hashed without full case folding, on the ground that no
// character from U+3000 to U+9FFF changes when folded.
TEST(ScanMapTest, CjkBlockHasNoCaseFolding) {
  for (char32_t c = 0x3000; c <= 0x9FFF; ++c) {
    const std::string utf8{static_cast<char>(0xE0 | (c >> 12)),
                           static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (c & 0x3F))};
    ASSERT_EQ(text::FoldCase(utf8), utf8) << std::hex << static_cast<std::uint32_t>(c);
  }
}

TEST(ScanMapTest, EqualKeyWithoutCaseKeepsTheNewerSpelling) {
  ScanMap map;
  map.Add(Rec("/Dir/Read.txt", 1), false);
  map.Add(Rec("/dir/read.txt", 2), false);
  ASSERT_EQ(map.Size(), 1u);
  EXPECT_EQ(map.At(0).relative_path, "/dir/read.txt");
  EXPECT_EQ(map.At(0).time, 2);
  // With the flag set both spellings are kept.
  map.Add(Rec("/Dir/Read.txt", 3), true);
  EXPECT_EQ(map.Size(), 2u);
}

TEST(ScanMapTest, UnreadPlacesCoverThemselvesAndWhatLiesBelow) {
  ScanMap map;
  map.MarkUnread("/Locked");
  map.MarkUnread("/sub/bad.txt");
  struct Case {
    const char* path;
    bool without_case, with_case;
  } cases[] = {
      {"Locked", true, true},         {"/Locked/x/y.txt", true, true},
      {"/locked/x", true, false},     {"/Locked2/x", false, false},
      {"/sub/bad.txt", true, true},   {"/sub/bad.txt.bak", false, false},
      {"/sub", false, false},         {"Lock", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map.IsUnread(c.path, false), c.without_case) << c.path;
    EXPECT_EQ(map.IsUnread(c.path, true), c.with_case) << c.path;
  }
  map.MarkUnread("");
  EXPECT_TRUE(map.IsUnread("anything", true));
}

TEST(ScanMapTest, ManyEntriesSurviveGrowthAndLongNames) {
  ScanMap map;
  const std::string long_name(300000, 'n');  // longer than a name chunk
  map.Add(Rec("/long/" + long_name, 5), false);
  for (int i = 0; i < 50000; ++i) {
    map.Add(Rec("/d" + std::to_string(i % 97) + "/File" + std::to_string(i), i), false);
  }
  ASSERT_EQ(map.Size(), 50001u);
  EXPECT_EQ(map.At(0).relative_path, "/long/" + long_name);
  for (int i = 0; i < 50000; i += 997) {
    const auto pos = map.Find("/D" + std::to_string(i % 97) + "/file" + std::to_string(i),
                              false, false);
    ASSERT_EQ(pos, static_cast<ScanMap::Position>(i + 1));
    EXPECT_EQ(map.At(pos).time, i);
  }
  EXPECT_EQ(map.Find("/d1/File0", false, false), ScanMap::kNotFound);
  map.Clear();
  EXPECT_TRUE(map.Empty());
  EXPECT_EQ(map.Find("/d0/File0", false, false), ScanMap::kNotFound);
}

// Rows name the map's own copies of their paths; those stay valid after the map is gone, and
// compare equal to the same text however it is held.
TEST(ScanMapTest, RowPathsOutliveTheMap) {
  const std::string long_name(300000, 'n');
  const std::vector<std::string> paths = {"root.txt", "/top.txt", "/a/b/深い.txt",
                                          "/long/" + long_name};
  std::vector<RowPath> rows;
  {
    ScanMap map;
    for (const std::string& path : paths) map.Add(Rec(path, 1), true);
    CGather loaded;
    for (ScanMap::Position pos = 0; pos < map.Size(); ++pos) {
      map.Load(pos, loaded);
      rows.push_back(PathOfRecord(loaded));
    }
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const RowPath& path = rows[i];
    EXPECT_EQ(path.String(), paths[i]);
    EXPECT_EQ(path.size(), paths[i].size());
    EXPECT_TRUE(path == paths[i]);
    EXPECT_FALSE(path == paths[i] + "x");
    EXPECT_EQ(path.Name(), paths[i].substr(paths[i].rfind('/') + 1));
    const RowPath copy = path;
    EXPECT_TRUE(copy == RowPath(paths[i]));
    EXPECT_TRUE(RowPath(paths[i]) == copy);
  }
  EXPECT_FALSE(rows[0] == rows[1]);
  rows[2] = rows[2];
  rows[2] = std::string_view("owned now");
  EXPECT_EQ(rows[2].String(), "owned now");
}

// A map walked once may give back its lookup and its records as the walk passes them.
TEST(ScanMapTest, ReleasedLookupRefusesSearches) {
  ScanMap map;
  for (int i = 0; i < 40000; ++i) map.Add(Rec("/f" + std::to_string(i), i), false);
  map.ReleaseLookup();
  EXPECT_THROW(map.Find("/f1", false, false), std::logic_error);
  EXPECT_THROW(map.Add(Rec("/new", 1), false), std::logic_error);
  // Only whole blocks inside the range go; the records around it stay readable.
  map.ReleaseRecords(0, 20000);
  EXPECT_EQ(map.At(16384).time, 16384);
  map.ReleaseRecords(20000, 40000);
  EXPECT_EQ(map.At(20000).time, 20000);
  EXPECT_EQ(map.At(39999).time, 39999);
}

}  // namespace
}  // namespace kovalt
