#include "core/rows/result_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/safe_relative_path.h"
#include "core/rows/display_filter.h"
#include "core/rows/stored_row.h"
#include "platform/text/utf.h"
#include "support/stored_bytes.h"

namespace kovalt {
namespace {

using test::RowBytes;

CResultRow SampleRow() {
  CResultRow row;
  row.list_position = 3;
  row.array_index = 7;
  row.result_text = "更新対象です。";
  row.relative_path = "/sub/名前.txt";
  row.base_stamp.SetCentury('2', '0');
  row.base_stamp.SetText("24/03/05,07:08");
  row.folder_flag = 1;
  row.base_size = 0x0102030405060708ULL;
  row.folder_letter = 'B';
  row.base_kind = 1;
  row.comp_kind = 48;
  row.comp_stamp.SetCentury('1', '9');
  row.comp_stamp.SetText("99/12/31,23:59");
  row.action_text = "上書きコピーします。";
  row.action_code = 17;
  row.comp_size = 1536;
  return row;
}

TEST(StoredRowTest, LayoutMatchesTheTableBothWays) {
  const std::string expected = RowBytes()
                                   .Int(0, 3, 4)
                                   .Int(4, 7, 4)
                                   .Wide(8, u"更新対象です。")
                                   .Wide(106, u"/sub/名前.txt")
                                   .Ascii(760, "2024/03/05,07:08")
                                   .Int(779, 1, 1)
                                   .Int(780, 0x0102030405060708ULL, 8)
                                   .Ascii(789, "B")
                                   .Int(791, 1, 2)
                                   .Int(793, 48, 2)
                                   .Ascii(795, "1999/12/31,23:59")
                                   .Wide(814, u"上書きコピーします。")
                                   .Int(864, 17, 4)
                                   .Int(868, 1536, 8)
                                   .str();
  CResultRow row = SampleRow();
  row.base_time = 1700000000;  // not part of the stored form
  const StoredRow stored = StoreRow(row);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), expected);

  row.base_time = 0;
  EXPECT_EQ(LoadStoredRow(expected), row);
  EXPECT_EQ(row.base_stamp.SortKey(), "2024/03/05,07:08");
}

TEST(StoredRowTest, TextsAreCutToTheirFieldsWithoutSplittingPairs) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  enum class Field { kResult, kPath, kAction };
  struct Case {
    std::string text;
    std::size_t max_units;
    Field field;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(50, 'r'), 47, Field::kResult, std::string(47, 'r')},
      {std::string(46, 'r') + emoji, 47, Field::kResult, std::string(46, 'r')},
      {std::string(45, 'r') + emoji, 47, Field::kResult, std::string(45, 'r') + emoji},
      {std::string(400, 'p'), 325, Field::kPath, std::string(325, 'p')},
      {std::string(324, 'p') + emoji, 325, Field::kPath, std::string(324, 'p')},
      {std::string(30, 'a'), 23, Field::kAction, std::string(23, 'a')},
  };
  const auto text_of = [](const CResultRow& row, Field field) -> std::string {
    switch (field) {
      case Field::kResult: return row.result_text.String();
      case Field::kPath: return row.relative_path.String();
      case Field::kAction: return row.action_text.String();
    }
    return {};
  };
  for (const Case& c : cases) {
    CResultRow row;
    if (c.field == Field::kResult) row.result_text = c.text;
    if (c.field == Field::kPath) row.relative_path = c.text;
    if (c.field == Field::kAction) row.action_text = c.text;
    const StoredRow stored = StoreRow(row);
    EXPECT_EQ(text_of(LoadStoredRow({stored.data(), stored.size()}), c.field), c.expected)
        << c.text.size() << " bytes, limit " << c.max_units;
  }
}

TEST(StoredRowTest, FieldsWithoutTerminatorStopAtTheirEnd) {
  // Every text field filled up to its last unit, the following reserved units too.
  const std::string bytes = RowBytes()
                                .Wide(8, std::u16string(49, u'x'))
                                .Wide(106, std::u16string(327, u'y'))
                                .Wide(814, std::u16string(25, u'z'))
                                .Ascii(760, std::string(19, '9'))
                                .str();
  const CResultRow row = LoadStoredRow(bytes);
  EXPECT_EQ(row.result_text, std::string(48, 'x'));
  EXPECT_EQ(row.relative_path, std::string(326, 'y'));
  EXPECT_EQ(row.action_text, std::string(24, 'z'));
  EXPECT_EQ(row.base_stamp.Text(), std::string(17, '9'));
  // Storing it again keeps the terminators.
  const StoredRow stored = StoreRow(row);
  EXPECT_EQ(stored[8 + 2 * 47], 0);
  EXPECT_EQ(LoadStoredRow({stored.data(), stored.size()}).result_text, std::string(47, 'x'));
}

// Times before 1970 are negative and read as the dates they are, centuries included.
TEST(RowStampTest, FormatsLocalTimeAndSpacesForZero) {
  const std::pair<std::int64_t, std::string_view> cases[] = {
      {1709622480, "2024/03/05,07:08"}, {0, "    /  /  ,  :  "},
      {-1, "1969/12/31,23:59"},         {-143465104, "1965/06/15,12:34"},
      {-2147472000, "1901/12/14,00:00"}, {-3781698900, "1850/03/01,08:05"}};
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  std::vector<std::string> keys;
  for (const auto& [seconds, text] : cases) keys.push_back(FormatRowStamp(seconds).SortKey());
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(keys[i], cases[i].second) << cases[i].first;
  }
}

// A stamp keeps its 19 bytes whether they take the packed shape, another shape (a damaged
// file) or none; copies and changes of the text keep the century.
TEST(RowStampTest, KeepsEveryByteOfAnyShape) {
  const auto bytes_of = [](std::string_view text) {
    RowStamp::Bytes bytes{};
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
  };
  const std::string_view cases[] = {
      std::string_view("2024/03/05,07:08"), std::string_view("    /  /  ,  :  "),
      std::string_view("20--/--/--,-:-"), std::string_view("19\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0x", 19),
      std::string_view("2024/03/05,07:08\0\0z", 19), std::string_view("99999999999999999999", 19),
      std::string_view("")};
  for (const std::string_view text : cases) {
    const RowStamp stamp(bytes_of(text));
    EXPECT_EQ(stamp.AllBytes(), bytes_of(text)) << text;
    RowStamp copy;
    copy = stamp;
    EXPECT_EQ(copy, stamp) << text;
    copy.SetText("23/01/02,03:04");
    EXPECT_EQ(copy.Century(), stamp.Century()) << text;
    EXPECT_EQ(copy.Text(), "23/01/02,03:04") << text;
  }
  EXPECT_EQ(RowStamp(bytes_of("2024/03/05,07:08")).Text(), "24/03/05,07:08");
  EXPECT_NE(RowStamp(bytes_of("2024/03/05,07:08")), RowStamp(bytes_of("2024/03/05,07:09")));
}

TEST(PackedSecondsTest, HoldsTimesBothWaysAndClampsTheAbsurd) {
  constexpr std::int64_t kLimit = (std::int64_t{1} << 47) - 1;
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, 0}, {1, 1}, {-1, -1}, {1700000000, 1700000000}, {-86400 * 365, -86400 * 365},
      {kLimit, kLimit}, {-kLimit - 1, -kLimit - 1}, {INT64_MAX, kLimit}, {INT64_MIN, -kLimit - 1}};
  for (const auto& [given, held] : cases) {
    PackedSeconds seconds;
    seconds = given;
    EXPECT_EQ(static_cast<std::int64_t>(seconds), held) << given;
  }
}

TEST(SaveRowTest, SaveTimeChangesFollowCodeAndListKind) {
  struct Case {
    std::uint32_t code;
    std::int32_t list_kind;
    std::uint32_t saved_code;
    const char* action;
  };
  const Case cases[] = {
      {17, kListUpdate, 1, "上書きコピーします。"},
      {1, kListDelete, 1, "削除します。"},
      {33, kListNone, 1, "mode error"},
      {5 | 64, kListUpdate, 5, "コピーします。"},
      {9, kListUpdate, 9, "上書きコピーします。"},
      {2, kListUpdate, 2, "keep"},
      {8 | 16, kListUpdate, 8, "keep"},
  };
  for (const Case& c : cases) {
    CResultRow row = SampleRow();
    row.action_code = c.code;
    row.action_text = "keep";
    const CResultRow saved = PrepareRowForSave(row, c.list_kind, /*leave_date=*/false);
    EXPECT_EQ(saved.action_code, c.saved_code) << c.code;
    EXPECT_EQ(saved.action_text, c.action) << c.code;
    EXPECT_EQ(saved.base_stamp.SortKey(), "20--/--/--,-:-") << "century bytes stay";
    EXPECT_EQ(saved.comp_stamp.SortKey(), "19--/--/--,-:-");
  }
  const CResultRow kept = PrepareRowForSave(SampleRow(), kListUpdate, /*leave_date=*/true);
  EXPECT_EQ(kept.base_stamp, SampleRow().base_stamp);
  EXPECT_EQ(kept.comp_stamp, SampleRow().comp_stamp);
}

TEST(DisplayFilterTest, FiltersSelectByActionBits) {
  const std::uint32_t codes[] = {0, 1, 2, 3, 4, 5, 8, 9, 17};
  const std::vector<std::uint32_t> expected[] = {
      {0, 1, 2, 3, 4, 5, 8, 9, 17}, {1, 3, 5, 9, 17}, {4, 5}, {8, 9}};
  std::vector<CResultRow> rows;
  for (std::uint32_t code : codes) rows.emplace_back().action_code = code;
  for (std::int32_t filter = 0; filter < 4; ++filter) {
    std::vector<std::uint32_t> shown;
    for (std::size_t i : ShownRows(rows, filter)) shown.push_back(rows[i].action_code);
    EXPECT_EQ(shown, expected[filter]) << "filter " << filter;
  }
}

TEST(SafeRelativePathTest, RefusesClimbingComponents) {
  const std::pair<const char*, bool> cases[] = {
      {"name.txt", true},       {"/sub/name.txt", true},  {"/a..b/..c", true},
      {"..", false},            {"/../etc/passwd", false}, {"/sub/..", false},
      {"\\..\\x", false},        {"a/../../b", false},
  };
  for (const auto& [path, safe] : cases) EXPECT_EQ(IsSafeRelativePath(path), safe) << path;
  EXPECT_FALSE(IsSafeRelativePath(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace kovalt

namespace kovalt {
namespace {

// Row texts the system writes are shared, others are owned; either way a row reads, copies
// and compares its text as a string.
TEST(RowTextTest, SharesTheSystemsSentencesAndOwnsOtherTexts) {
  RowText a;
  RowText b;
  a = "何もしません。";
  b = std::string("何もしません。");
  EXPECT_EQ(a.View().data(), b.View().data());  // one shared copy
  EXPECT_EQ(a, "何もしません。");
  RowText missing;
  missing = std::string("C") + "に存在していません。";
  EXPECT_EQ(missing.View().data(), SharedRowSentence("Cに存在していません。").data());

  RowText odd;
  odd = "an older version's text";
  RowText copy = odd;
  EXPECT_NE(copy.View().data(), odd.View().data());
  EXPECT_EQ(copy, odd);
  odd = odd.View().substr(3);  // assigned from its own text
  EXPECT_EQ(odd, "older version's text");
  RowText moved = std::move(odd);
  EXPECT_EQ(moved, "older version's text");
  EXPECT_TRUE(odd.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
  moved = "";
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(SharedRowSentence("not one of them").data(), nullptr);
}

}  // namespace
}  // namespace kovalt
