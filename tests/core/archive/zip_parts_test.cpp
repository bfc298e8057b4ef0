// The pure parts of the ZIP work, from tables: how stored names are decoded and placed, how
// names are stored, DOS times, extra fields, the rotation of saved names and the backup
// archive's names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/archive/backup_names.h"
#include "core/archive/save_name.h"
#include "core/archive/zip_entry_name.h"
#include "core/archive/zip_extra_field.h"
#include "core/base/dos_time.h"
#include "support/tree_builder.h"
#include "support/zone_guard.h"
#include "zip_test_support.h"

namespace kovalt {
namespace {

// "表" in CP932: its second byte is 0x5C, the code of '\'.
constexpr char kHyouCp932[] = "\x95\x5c";

std::string UnicodePathField(std::string_view stored, std::string_view utf8) {
  std::string field;
  test::PutLe(field, kExtraUnicodePath, 2);
  test::PutLe(field, static_cast<std::uint32_t>(5 + utf8.size()), 2);
  field.push_back('\x01');
  test::PutLe(field, test::Crc(stored), 4);
  field += utf8;
  return field;
}

TEST(EntryNameText, DecodesByFlagUnicodeFieldHostOrCp932) {
  const std::string cp932 = std::string(kHyouCp932) + ".txt";
  const std::string garbled = "\x8e\x9a.txt";  // what a tool that knows no CP932 stored
  // UTF-8 that is no CP932: "日本語.txt" (the CP932 pair 0x9E 0x2E does not exist).
  const std::string utf8_only = "日本語.txt";
  // UTF-8 that is CP932 as well: "ネコ" reads as three CP932 characters.
  const std::string utf8_and_cp932 = "ネコ";
  struct Case {
    const char* what;
    std::string bytes;
    std::uint16_t flags;
    std::uint8_t host;
    std::string extra;
    std::optional<std::string> expected;
  } cases[] = {
      {"ASCII as it is", "sub\\a.txt", 0, 0, "", "sub\\a.txt"},
      {"bit 11: UTF-8", "サブ/表.txt", kZipUtf8Flag, 0, "", "サブ/表.txt"},
      {"bit 11 over bytes that are not UTF-8", cp932, kZipUtf8Flag, 0, "", std::nullopt},
      {"no flag from Windows: CP932", cp932, 0, 0, "", "表.txt"},
      {"no flag from Unix, valid UTF-8 (Info-ZIP)", "表.txt", 0, kZipHostUnix, "", "表.txt"},
      {"no flag from Unix, UTF-8 that is CP932 too", utf8_and_cp932, 0, kZipHostUnix, "",
       utf8_and_cp932},
      {"no flag from Unix, not UTF-8: CP932", cp932, 0, kZipHostUnix, "", "表.txt"},
      {"no flag from MS-DOS, not CP932 but UTF-8", utf8_only, 0, 0, "", utf8_only},
      {"no flag, neither: bad bytes escaped", "\xA0\x95\x5c\xFD", 0, 0, "",
       "\xEF\xBF\xBD" "A0表\xEF\xBF\xBD" "FD"},
      {"Unicode Path field", garbled, 0, 0, UnicodePathField(garbled, "ü.txt"), "ü.txt"},
      {"Unicode Path field of a renamed entry is ignored", cp932, 0, 0,
       UnicodePathField("other", "ü.txt"), "表.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryNameText({c.bytes, c.flags, c.host, c.extra}), c.expected) << c.what;
  }
  // Undecodable names stay apart.
  EXPECT_NE(EntryNameText({"\xA0.txt", 0, 0, ""}), EntryNameText({"\xFD.txt", 0, 0, ""}));
}

TEST(ParseEntryName, PlacesNamesAndRefusesEveryWayOut) {
  struct Case {
    std::string text;
    std::string path;
    bool folder;
    NameProblem problem;
  } cases[] = {
      {"a.txt", "a.txt", false, NameProblem::kNone},
      {"a/b.txt", "/a/b.txt", false, NameProblem::kNone},
      {"a\\b\\c.txt", "/a/b/c.txt", false, NameProblem::kNone},
      {"./a//b.txt", "/a/b.txt", false, NameProblem::kNone},
      {"sub/", "sub", true, NameProblem::kNone},
      {"表.txt", "表.txt", false, NameProblem::kNone},  // decoded first: one component
      {"a..b/c..", "/a..b/c..", false, NameProblem::kNone},
      {"../x", "", false, NameProblem::kParent},
      {"a/../../x", "", false, NameProblem::kParent},
      {"a\\..\\x", "", false, NameProblem::kParent},
      {"/etc/x", "", false, NameProblem::kAbsolute},
      {"\\etc\\x", "", false, NameProblem::kAbsolute},
      {"C:/x", "", false, NameProblem::kAbsolute},
      {"c:\\x", "", false, NameProblem::kAbsolute},
      {std::string("a\0b", 3), "", false, NameProblem::kNul},
      {"", "", false, NameProblem::kEmpty},
      {"./", "", false, NameProblem::kEmpty},
  };
  for (const Case& c : cases) {
    const EntryPath parsed = ParseEntryName(c.text);
    EXPECT_EQ(parsed.problem, c.problem) << c.text;
    EXPECT_EQ(parsed.path, c.path) << c.text;
    if (c.problem == NameProblem::kNone) {
      EXPECT_EQ(parsed.folder, c.folder) << c.text;
    }
  }
}

TEST(EncodeEntryName, Cp932WithUnicodeFieldElseUtf8AndTheRefusals) {
  const std::string hyou = std::string(kHyouCp932) + ".txt";
  struct Case {
    std::string relative;
    bool folder;
    std::string bytes;  // empty when refused
    std::uint16_t flags;
    NameProblem problem;
  } cases[] = {
      {"a.txt", false, "a.txt", 0, NameProblem::kNone},
      {"/sub/deep/a.txt", false, "sub/deep/a.txt", 0, NameProblem::kNone},
      {"/サブ/表.txt", false, "\x83\x54\x83\x75/" + hyou, 0, NameProblem::kNone},
      {"/サブ", true, "\x83\x54\x83\x75/", 0, NameProblem::kNone},
      {"😀.txt", false, "😀.txt", kZipUtf8Flag, NameProblem::kNone},
      {"表😀.txt", false, "表😀.txt", kZipUtf8Flag, NameProblem::kNone},
      {"/sub", true, "sub/", 0, NameProblem::kNone},
      {"/a\\b.txt", false, "", 0, NameProblem::kBackslash},
      {"/表\\", true, "", 0, NameProblem::kBackslash},
      {"/../x", false, "", 0, NameProblem::kParent},
      {std::string(65535, 'n'), false, std::string(65535, 'n'), 0, NameProblem::kNone},
      {std::string(65536, 'n'), false, "", 0, NameProblem::kTooLong},
      {std::string(65535, 'n'), true, "", 0, NameProblem::kTooLong},  // the '/' makes 65,536
  };
  for (const Case& c : cases) {
    const EncodedName encoded = EncodeEntryName(c.relative, c.folder);
    SCOPED_TRACE(c.relative.substr(0, 40));
    EXPECT_EQ(encoded.problem, c.problem);
    EXPECT_EQ(encoded.bytes, c.bytes);
    EXPECT_EQ(encoded.flags, c.flags);
    if (c.problem != NameProblem::kNone) continue;
    // Whatever the form, the name decodes back to the text it was made from.
    EXPECT_EQ(EntryNameText({encoded.bytes, encoded.flags, 0, encoded.extra}), encoded.text);
    // Every name beyond ASCII carries the Unicode Path field as well.
    EXPECT_EQ(encoded.extra.empty(), encoded.text == c.bytes && c.flags == 0);
  }
}

std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(DosTime, LocalFieldsEvenSecondsAndTheRangeOfTheFormat) {
  const std::int64_t odd = LocalTime(2022, 12, 1, 9, 8, 7);
  EXPECT_EQ(TimeOfDosDateTime(DosDateTime(odd)), odd - 1);
  EXPECT_EQ(TimeOfDosDateTime(DosDateTime(odd + 1)), odd + 1);
  EXPECT_EQ(DosDateTime(LocalTime(2022, 12, 1, 9, 8, 7)),
            (42u << 9 | 12u << 5 | 1u) << 16 | (9u << 11 | 8u << 5 | 3u));
  EXPECT_EQ(TimeOfDosDateTime(DosDateTime(0)), LocalTime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(TimeOfDosDateTime(DosDateTime(LocalTime(2150, 1, 1, 0, 0, 0))),
            LocalTime(2107, 12, 31, 23, 59, 58));
  EXPECT_EQ(TimeOfDosDateTime(0), 0);                        // month 0
  EXPECT_EQ(TimeOfDosDateTime((42u << 9 | 13u << 5 | 1u) << 16), 0);  // month 13
}

TEST(DosTime, LocalFieldsGiveWhatMktimeGivesInZonesWithSummerTime) {
  struct Fields {
    int year, month, day, hour, minute, second;
  };
  // Winter, summer, the hours either side of both changes of 2024 in Europe and America,
  // a leap day, and the ends of the DOS range.
  const Fields table[] = {{2024, 1, 15, 12, 0, 0},  {2024, 7, 1, 0, 0, 0},
                          {2024, 3, 31, 1, 59, 58}, {2024, 3, 31, 3, 0, 0},
                          {2024, 10, 27, 3, 0, 0},  {2024, 3, 10, 1, 59, 58},
                          {2024, 3, 10, 3, 0, 0},   {2024, 11, 3, 2, 0, 0},
                          {2000, 2, 29, 23, 59, 58}, {1980, 1, 1, 0, 0, 0},
                          {2107, 12, 31, 23, 59, 58}};
  for (const char* zone : {"UTC0", "JST-9", "CET-1CEST,M3.5.0,M10.5.0/3",
                           "EST5EDT,M3.2.0,M11.1.0", "AEST-10AEDT,M10.1.0,M4.1.0/3"}) {
    const test::ZoneGuard in_zone(zone);
    for (const Fields& f : table) {
      std::tm local{};
      local.tm_year = f.year - 1900;
      local.tm_mon = f.month - 1;
      local.tm_mday = f.day;
      local.tm_hour = f.hour;
      local.tm_min = f.minute;
      local.tm_sec = f.second;
      std::tm for_mktime = local;
      for_mktime.tm_isdst = -1;
      EXPECT_EQ(SecondsOfLocalTime(local), static_cast<std::int64_t>(std::mktime(&for_mktime)))
          << zone << " " << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":"
          << f.minute;
    }
  }
}

TEST(ExtraFields, TimestampRoundTripAndFieldListEdits) {
  const std::string stamp = TimestampExtraField(1704164645);
  EXPECT_EQ(TimestampOfExtra(stamp), 1704164645);
  EXPECT_TRUE(TimestampExtraField(std::int64_t{1} << 40).empty());

  std::string zip64;
  test::PutLe(zip64, kExtraZip64, 2);
  test::PutLe(zip64, 8, 2);
  zip64 += std::string(8, '\x07');
  const std::string both = zip64 + stamp;
  EXPECT_EQ(TimestampOfExtra(both), 1704164645);
  EXPECT_EQ(WithoutExtraField(both, kExtraZip64), stamp);
  // A field whose length runs past the end is not read.
  EXPECT_FALSE(TimestampOfExtra(stamp.substr(0, stamp.size() - 1)).has_value());

  // The NTFS field holds any year. Beside a timestamp it counts only where the timestamp could
  // not hold its time (other tools wrap or clamp it past 2038); an unset NTFS time (a FILETIME
  // of 0) or one that merely disagrees never beats a timestamp.
  constexpr std::int64_t k2200 = 7258118400;
  constexpr std::int64_t kUnsetNtfs = -11644473600;  // 1601-01-01
  const std::int64_t wrapped_2200 = static_cast<std::int32_t>(static_cast<std::uint32_t>(k2200));
  EXPECT_EQ(NtfsTimeOfExtra(NtfsExtraField(k2200)), k2200);
  const struct {
    std::string extra;
    std::optional<std::int64_t> time;
  } cases[] = {
      {stamp, 1704164645},
      {NtfsExtraField(k2200), k2200},
      {NtfsExtraField(kUnsetNtfs), std::nullopt},
      {TimestampExtraField(wrapped_2200) + NtfsExtraField(k2200), k2200},
      {TimestampExtraField(2147483647) + NtfsExtraField(k2200), k2200},
      {TimestampExtraField(1704164645) + NtfsExtraField(k2200), 1704164645},
      {TimestampExtraField(1704164645) + NtfsExtraField(kUnsetNtfs), 1704164645},
      {TimestampExtraField(1704164645) + NtfsExtraField(1546300800), 1704164645},
  };
  for (const auto& c : cases) EXPECT_EQ(ModificationTimeOfExtra(c.extra), c.time);
  EXPECT_TRUE(NtfsExtraField(-11644473601).empty());  // before 1601
}

class RotatedSaveNameTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return tree_.Path(name).string(); }
  std::string Next(const char* name, int max_count = 3) const {
    return std::filesystem::path(RotatedSaveName(Path(name), kSavePattern, max_count))
        .filename()
        .string();
  }
  test::TreeBuilder tree_;
};

TEST_F(RotatedSaveNameTest, FirstCandidateFromTheStemAndItsNumber) {
  EXPECT_EQ(Next("data.zip"), "data-sav0.zip");
  EXPECT_EQ(Next("data2.zip"), "data-sav2.zip");
  EXPECT_EQ(Next("data0.zip"), "data0-sav0.zip");
  EXPECT_EQ(Next("noext"), "noext-sav0");
  EXPECT_EQ(std::filesystem::path(RotatedSaveName(Path("data.zip"), kNewPattern, kNewNameCount))
                .filename(),
            "data-new0.zip");
}

TEST_F(RotatedSaveNameTest, TakesTheOldestOfTheRotation) {
  constexpr std::int64_t t = test::TreeBuilder::kDefaultTime;
  tree_.File("data-sav0.zip", t).File("data-sav1.zip", t + 60).File("data-sav2.zip", t + 30);
  EXPECT_EQ(Next("data.zip"), "data-sav2.zip");  // older than sav1
  tree_.Time("data-sav2.zip", t + 90);
  EXPECT_EQ(Next("data.zip"), "data-sav0.zip");  // all in order: the first again
  EXPECT_EQ(Next("data.zip", 5), "data-sav3.zip");
}

TEST_F(RotatedSaveNameTest, NumbersGrowPastOneDigit) {
  constexpr std::int64_t t = test::TreeBuilder::kDefaultTime;
  for (int i = 0; i < 10; ++i) tree_.File("d-sav" + std::to_string(i) + ".zip", t + i);
  EXPECT_EQ(Next("d.zip", 20), "d-sav10.zip");
}

TEST(BackupNames, StemOfTheBaseFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"/work/Projects/*.*", "Projects"},
      {"/work/Projects/", "Projects"},
      {"/work/Projects", "Projects"},
      {"/", "kovaltBackup.zip"},
      {"/*.*", "kovaltBackup.zip"},
      {"ftp://server/dir/", "dir"},
      {"ftp://server/", "server"},
      {"ftp://user:secret@server", "server"},  // never the login
      {"ftp://<site>/dir", "dir"},
      {"LAN://<office>/share", "share"},
      {"/data/set.zip", "set.zip"},
  };
  for (const auto& [address, stem] : cases) EXPECT_EQ(ArchiveStem(address), stem) << address;
}

TEST(BackupNames, DateGroupByTheLogFileNameRule) {
  const std::time_t start = LocalTime(2022, 12, 1, 9, 8, 7);
  const std::pair<char, const char*> cases[] = {
      {'0', "202212010908"}, {'1', "202212010908"}, {'2', "2022120109"},
      {'3', "20221201"},     {'4', "202212"},       {'9', "2022120109"},
  };
  for (const auto& [rule, group] : cases) EXPECT_EQ(DateGroupName(rule, start), group) << rule;
}

TEST(BackupNames, NumberedNameKeepsBackupsOffAnArchiveTarget) {
  EXPECT_EQ(NumberedArchiveName("/a/Projects.zip"), "/a/Projects0.zip");
  EXPECT_EQ(NumberedArchiveName("/a/Projects0.zip"), "/a/Projects1.zip");
  EXPECT_EQ(NumberedArchiveName("/a/v9.zip"), "/a/v10.zip");
  EXPECT_EQ(NumberedArchiveName("/a.b/name"), "/a.b/name0");
}

}  // namespace
}  // namespace kovalt
