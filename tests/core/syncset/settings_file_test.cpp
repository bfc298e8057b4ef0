/*
 * Checks the settings file format from both sides. Hand-built byte images from the KvtBytes and
 * RowBytes builders must equal what WriteSettings produces, and ReadSettings must turn them back
 * into the same SyncSet. The helpers append items in their stored order, so a test can stop after
 * any item, insert a version marker or damage a byte at a known offset. CurrentFile and CurrentSet
 * describe the same data and must be changed together, because the byte-for-byte, read and
 * round-trip tests compare them. Later tests cover older versions, cut and damaged input, and
 * loading and saving through the file system, where each refused read checked here leaves the
 * target set as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "core/rows/stored_row.h"
#include "core/syncset/settings_reader.h"
#include "core/syncset/settings_writer.h"
#include "support/stored_bytes.h"
#include "support/temp_home.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using test::KvtBytes;
using test::RowBytes;

// Every set in these tests is built with this archive format, so a set the reader fills and an
// expected set agree on it.
constexpr std::int32_t kArchiveFormat = 2;

// A saved row as the layout table places it: time texts hidden, century bytes kept.
std::string SavedRowBytes(std::u16string_view path, std::uint32_t code,
                          std::u16string_view action, std::int32_t array_index,
                          std::int32_t list_position = 0) {
  // Each row is a fixed 876-byte block, since the last field starts at 868 and takes 8 bytes.
  // Offsets 760 and 795 hold the two stamps as the century "20" followed by dashes, which is what
  // SavedRow builds with SetCentury and SetText.
  return RowBytes()
      .Int(0, static_cast<std::uint32_t>(list_position), 4)
      .Int(4, static_cast<std::uint32_t>(array_index), 4)
      .Wide(8, u"先方の方が新しいファイルです。")
      .Wide(106, path)
      .Ascii(760, "20--/--/--,-:-")
      .Int(780, 1000, 8)
      .Ascii(789, "A")
      .Int(791, 1, 2)
      .Int(793, 1, 2)
      .Ascii(795, "20--/--/--,-:-")
      .Wide(814, action)
      .Int(864, code, 4)
      .Int(868, 2000, 8)
      .str();
}

// Items 1 to 8.
KvtBytes Head() {
  // The last three four-byte integers are items 6, 7 and 8, which is why CurrentFile notes the
  // ends at size minus 8, size minus 4 and size.
  return std::move(KvtBytes()
                       .Int(3)
                       .Wide(u"/home/u/Data/")
                       .Wide(u"ftp://host/dir")
                       .Wide(u"//srv/share/x/")
                       .List({u"jpg", u"png"})
                       .Int(1)
                       .Wide(u"比較先フォルダ")
                       .Int(0)
                       .Int(1)
                       .Int(1));
}

// Items 9 to 15 after the head.
KvtBytes& Backup(KvtBytes& bytes) {
  // Seven items in order: two mode and text pairs for the archive folder and name, then three
  // integers. The last two are items 14 and 15, where an older file may end.
  return bytes.Int(2).Wide(u"/backup/").Int(1).Wide(u"arc.zip").Int(1).Int(1).Int(1);
}

// Items 9 to 17 after the head.
KvtBytes& BackupAndLog(KvtBytes& bytes, std::string_view log_settings) {
  // Item 16 is the log settings as a narrow string and item 17 the fixed log name, which is read
  // only when the settings text is accepted.
  return Backup(bytes).Narrow(log_settings).Wide(u"run.log");
}

// Items 21 to 25.
KvtBytes& CompareAndLayout(KvtBytes& bytes) {
  // The twenty raw bytes are the comparison block, which the Version192 test reads back as
  // CompareBlock{2, 2, 1, 3, 1}.
  bytes.Word(1).Raw(std::string("\x02\0\0\0\x02\0\0\0\x01\0\0\0\x03\0\0\0\x01\0\0\0", 20));
  bytes.Int(0);
  // The seven result column widths, 100 to 106, match result_column_widths in CurrentSet.
  for (int i = 0; i < 7; ++i) bytes.Int(100 + i);
  return bytes.Int(300);
}

// A file of the current format with every item set and a saved list of two rows. Notes in
// older_ends the sizes at which an older file without a version marker may end: after items
// 6, 7, 8, 14, 15 and 17, after the list's closing marker and after the list kind.
std::string CurrentFile(std::vector<std::size_t>* older_ends = nullptr) {
  // Each size is noted right after the item it ends, because no item can be appended after the
  // size is taken.
  std::vector<std::size_t> ends;
  KvtBytes bytes = Head();
  // The current size minus 8 and minus 4 fall after items 6 and 7, because Head ends with two
  // four-byte integers following item 6.
  ends.insert(ends.end(), {bytes.size() - 8, bytes.size() - 4, bytes.size()});
  Backup(bytes);
  ends.insert(ends.end(), {bytes.size() - 4, bytes.size()});
  bytes.Narrow("31112").Wide(u"run.log");
  ends.push_back(bytes.size());
  // The saved list is its marker, a row count of 2, two 876-byte rows and a closing marker. The
  // second row carries list position 1, which SavedRow mirrors in CurrentSet.
  bytes.Narrow("EDIT_LISTBOX")
      .Int(2)
      .Raw(SavedRowBytes(u"/sub/a.txt", 9, u"上書きコピーします。", 4))
      .Raw(SavedRowBytes(u"b.txt", 8, u"何もしません。", 5, 1))
      .Narrow("LOOP_END");
  ends.push_back(bytes.size());
  // This list kind is read back as kListUpdate.
  bytes.Int(1);
  ends.push_back(bytes.size());
  // The ends are captured before the version marker. A file cut anywhere after it is refused, as
  // the cut test checks.
  if (older_ends) *older_ends = ends;
  // The integer after the marker is attribute_operation, which is 1 in CurrentSet.
  bytes.Narrow("Ver.207_").Int(1);
  // After item 25 come the check box flag, a count of 3 and one check byte per folder (1, 0, 1 for
  // the three folders), then the extension, name and folder-name lists with their modes. A run of
  // one-letter tagged items follows, closed by END_REGIST.
  CompareAndLayout(bytes)
      .Int(1)
      .Int(3)
      .Raw(std::string("\x01\x00\x01", 3))
      .List({u"tmp"})
      .List({u"a.txt"})
      .List({u"b.txt"})
      .Int(2)
      .List({u"src"})
      .List({u".svn", u"obj"})
      .Int(2)
      .Narrow("B")
      .Int(3)
      .Narrow("B")
      .Int(1)
      .Narrow("B")
      .Narrow("B")
      .Int(2)
      .Narrow("END_REGIST");
  return bytes.str();
}

// Builds the in-memory twin of SavedRowBytes. The comparison stamp is copied from the base stamp
// so both hold the same century and dashed text.
CResultRow SavedRow(std::string path, std::uint32_t code, std::string action, int index,
                    int position) {
  CResultRow row;
  row.list_position = position;
  row.array_index = index;
  row.result_text = "先方の方が新しいファイルです。";
  row.relative_path = std::move(path);
  row.base_stamp.SetCentury('2', '0');
  row.base_stamp.SetText("--/--/--,-:-");
  row.comp_stamp = row.base_stamp;
  row.base_size = 1000;
  row.folder_letter = 'A';
  row.base_kind = 1;
  row.comp_kind = 1;
  row.action_text = std::move(action);
  row.action_code = code;
  row.comp_size = 2000;
  return row;
}

// The values CurrentFile() holds, as a pushed set of the current format.
SyncSet CurrentSet() {
  // This set holds the same values that CurrentFile writes, so a change in one must be made in the
  // other.
  SyncSet set(kArchiveFormat);
  CKovaltDoc& doc = set.doc;
  // The check flags true, false, true are what the three check bytes in CurrentFile carry.
  doc.folders = {{true, 0, "/home/u/Data/"}, {false, 0, "ftp://host/dir"},
                 {true, 0, "//srv/share/x/"}};
  doc.ext_only = {"jpg", "png"};
  doc.ext_except = {"tmp"};
  doc.name_only = {"a.txt"};
  doc.name_except = {"b.txt"};
  doc.folder_name_only = {"src"};
  doc.folder_name_except = {".svn", "obj"};
  doc.rows = {SavedRow("/sub/a.txt", 9, "上書きコピーします。", 4, 0),
              SavedRow("b.txt", 8, "何もしません。", 5, 1)};
  // The whole set is compared, row_index included, so the index must be rebuilt after the rows are
  // assigned, just as the reader builds it.
  RebuildRowIndex(doc);
  // These document members repeat form values set further down. PullDocIntoForm copies the
  // document into the form, so both sides must agree for the equality tests.
  doc.include_subfolders = 1;
  doc.duplicate_copy = 0;
  doc.compressed_backup = 1;
  doc.backup_summary = "比較先フォルダ";
  doc.archive_location_mode = 2;
  doc.fixed_archive_folder = "/backup/";
  doc.archive_name_mode = 1;
  doc.fixed_archive_name = "arc.zip";
  doc.backup_method = 1;
  doc.create_log = 1;
  FormValues& form = set.form;
  form.extension_mode = 1;
  form.file_name_mode = 2;
  form.folder_name_mode = 2;
  form.subfolder_operation = 1;
  form.attribute_operation = 1;
  form.display_filter = 3;
  form.acl_copy = 1;
  form.folder_check_boxes = 1;
  form.size_column = 0;
  form.result_column_widths = {100, 101, 102, 103, 104, 105, 106};
  form.folder_column_width = 300;
  form.log_settings = "31112";
  form.fixed_log_name = "run.log";
  form.compare = CompareBlock{2, 2, 1, 3, 1};
  form.list_edited = 1;
  form.list_kind = kListUpdate;
  form.include_subfolders = 1;
  form.duplicate_copy = 0;
  form.compressed_backup = 1;
  form.backup_summary = "比較先フォルダ";
  return set;
}

// Reads bytes into a new set; fails the test when they cannot be read.
SyncSet Read(std::string_view bytes, bool view_pos_save = true) {
  SyncSet set(kArchiveFormat);
  // The streamed message is built only when the expectation fails, so error is dereferenced only
  // when it holds a value.
  const auto error = ReadSettings(bytes, SettingsReadOptions{view_pos_save}, set);
  EXPECT_FALSE(error.has_value()) << "fault " << static_cast<int>(error->fault) << " at "
                                  << error->offset;
  return set;
}

// Any change to the writer's byte layout shows up here as a difference from the hand-built image.
TEST(SettingsWriterTest, WritesTheCurrentFormatByteForByte) {
  SettingsWriteOptions options;
  options.save_list = true;
  EXPECT_EQ(WriteSettings(CurrentSet(), options), CurrentFile());
}

TEST(SettingsReaderTest, ReadsEveryItemOfTheCurrentFormat) {
  SyncSet loaded = Read(CurrentFile());
  // The reader marks the saved list as loaded. PullDocIntoForm returns true once for it, and only
  // after that call do the form mirrors equal CurrentSet.
  EXPECT_TRUE(loaded.doc.saved_list_loaded);
  EXPECT_TRUE(PullDocIntoForm(loaded));
  EXPECT_EQ(loaded, CurrentSet());
}

TEST(SettingsFileTest, RoundTripKeepsEveryMember) {
  // The three low bits of variant select each of the eight combinations of saved list, check boxes
  // and comparison block.
  for (int variant = 0; variant < 8; ++variant) {
    const bool with_list = (variant & 1) != 0;
    const bool check_boxes = (variant & 2) != 0;
    const bool embedded = (variant & 4) != 0;
    SyncSet set = CurrentSet();
    if (!with_list) {
      // With no list the rows are cleared and the index rebuilt, and the list flags are reset to
      // match what the reader gives when no list was saved.
      set.doc.rows.clear();
      RebuildRowIndex(set.doc);
      set.form.list_edited = 0;
      set.form.list_kind = kListNone;
    }
    set.form.folder_check_boxes = check_boxes ? 1 : 0;
    // Folder 1 is the only unchecked folder. With check boxes off it reads back checked, so the
    // expected set is made to match.
    if (!check_boxes) set.doc.folders[1].check = true;
    if (!embedded) set.form.compare = CompareBlock{};
    SettingsWriteOptions options;
    options.save_list = true;
    SyncSet loaded = Read(WriteSettings(set, options));
    PullDocIntoForm(loaded);
    EXPECT_EQ(loaded, set) << "list " << with_list << ", check boxes " << check_boxes
                           << ", comparison block " << embedded;
  }
}

TEST(SettingsReaderTest, DisplayFilterIsRestoredOnlyWithViewPosSave) {
  // With view_pos_save off, the display filter of 3 stored in CurrentFile is not applied and stays
  // 0.
  EXPECT_EQ(Read(CurrentFile(), /*view_pos_save=*/false).form.display_filter, 0);
  EXPECT_EQ(Read(CurrentFile(), /*view_pos_save=*/true).form.display_filter, 3);
}

TEST(SettingsReaderTest, OlderFileEndingAfterItem8KeepsLaterDefaults) {
  // The file stops after item 8. Only the folders, the extension list and the head's integers and
  // summary are set, and every other member keeps the value of a fresh SyncSet.
  const SyncSet loaded = Read(Head().str());
  EXPECT_EQ(loaded.doc.folders.size(), 3u);
  EXPECT_EQ(loaded.form.extension_mode, 1);
  EXPECT_EQ(loaded.form.subfolder_operation, 1);
  SyncSet expected(kArchiveFormat);
  expected.doc.folders = loaded.doc.folders;
  expected.doc.ext_only = {"jpg", "png"};
  expected.doc.include_subfolders = 1;
  expected.doc.backup_summary = "比較先フォルダ";
  expected.doc.duplicate_copy = 0;
  expected.form.subfolder_operation = 1;
  expected.form.extension_mode = 1;
  EXPECT_EQ(loaded, expected);
}

TEST(SettingsReaderTest, Version178ReadsAttributeOperationOnly) {
  KvtBytes bytes = Head();
  // After the 178 marker only the integer that sets attribute_operation is read. The Word and Int
  // that follow do not fill the comparison block, and size_column keeps its default of 1.
  BackupAndLog(bytes, "30000").Narrow("Ver.178_").Int(1).Word(1).Int(7);
  const SyncSet loaded = Read(bytes.str());
  EXPECT_EQ(loaded.form.attribute_operation, 1);
  EXPECT_EQ(loaded.form.fixed_log_name, "run.log");
  EXPECT_EQ(loaded.form.compare, CompareBlock{});
  EXPECT_EQ(loaded.form.size_column, 1);
}

TEST(SettingsReaderTest, Version192AddsComparisonAndLayout) {
  KvtBytes bytes = Head();
  BackupAndLog(bytes, "30000").Narrow("Ver.192_").Int(1);
  // The check box items after item 25 are present but are not read by a 192 file.
  CompareAndLayout(bytes).Int(1).Int(3).Raw(std::string(3, '\0'));
  const SyncSet loaded = Read(bytes.str());
  EXPECT_EQ(loaded.form.attribute_operation, 1);
  EXPECT_EQ(loaded.form.compare, (CompareBlock{2, 2, 1, 3, 1}));
  EXPECT_EQ(loaded.form.size_column, 0);
  EXPECT_EQ(loaded.form.result_column_widths[6], 106);
  EXPECT_EQ(loaded.form.folder_column_width, 300);
  EXPECT_EQ(loaded.form.folder_check_boxes, 0) << "items after 25 are not read";
  EXPECT_TRUE(loaded.doc.folders[1].check);
}

TEST(SettingsReaderTest, Version201PlacesTheOldNameListByItsFoldersFlag) {
  for (const std::int32_t folders_flag : {1, 0}) {
    KvtBytes bytes = Head();
    BackupAndLog(bytes, "30000").Narrow("Ver.201_").Int(1);
    // The three check bytes (0, 1, 1) are applied. The one list after the extension list goes to
    // folder_name_only or name_only depending on the flag integer that follows its mode.
    CompareAndLayout(bytes)
        .Int(1)
        .Int(3)
        .Raw(std::string("\x00\x01\x01", 3))
        .List({u"tmp"})
        .List({u"obj", u"bin"})
        .Int(1)
        .Int(folders_flag)
        .Int(99);
    const SyncSet loaded = Read(bytes.str());
    const std::vector<std::string> list = {"obj", "bin"};
    EXPECT_EQ(loaded.form.folder_check_boxes, 1);
    EXPECT_FALSE(loaded.doc.folders[0].check);
    EXPECT_TRUE(loaded.doc.folders[1].check);
    EXPECT_EQ(loaded.doc.ext_except, std::vector<std::string>{"tmp"});
    if (folders_flag != 0) {
      EXPECT_EQ(loaded.doc.folder_name_only, list);
      EXPECT_EQ(loaded.form.folder_name_mode, 1);
      EXPECT_TRUE(loaded.doc.name_only.empty());
      EXPECT_EQ(loaded.form.file_name_mode, 0);
    } else {
      EXPECT_EQ(loaded.doc.name_only, list);
      EXPECT_EQ(loaded.form.file_name_mode, 1);
      EXPECT_TRUE(loaded.doc.folder_name_only.empty());
      EXPECT_EQ(loaded.form.folder_name_mode, 0);
    }
  }
}

TEST(SettingsReaderTest, LogSettingsDecideWhetherReadingGoesOn) {
  struct Case {
    const char* digits;
    const char* log_settings;
    const char* fixed_log_name;
    std::int32_t attribute_operation;
  };
  // A six-character text stops reading, so the log settings keep "30000" and the later items stay
  // unset. A shorter text reads back as five characters, "12" giving "12000", and an empty one
  // gives "30000".
  const Case cases[] = {
      {"300001", "30000", "", 0},  // six characters: reading stops
      {"12", "12000", "run.log", 1},
      {"", "30000", "run.log", 1},
  };
  for (const Case& c : cases) {
    KvtBytes bytes = Head();
    BackupAndLog(bytes, c.digits).Narrow("Ver.178_").Int(1);
    const SyncSet loaded = Read(bytes.str());
    EXPECT_EQ(loaded.form.log_settings, c.log_settings) << c.digits;
    EXPECT_EQ(loaded.form.fixed_log_name, c.fixed_log_name) << c.digits;
    EXPECT_EQ(loaded.form.attribute_operation, c.attribute_operation) << c.digits;
    EXPECT_EQ(loaded.doc.create_log, 1) << "items before the log settings stay";
  }
}

TEST(SettingsReaderTest, UnknownMarkerEndsReadingAfterTheLogSettings) {
  KvtBytes bytes = Head();
  // The unknown "Ver.300_" marker is not an error: what was read up to the log name is kept and
  // nothing after the marker is applied.
  BackupAndLog(bytes, "31112").Narrow("Ver.300_").Int(1).Word(0);
  const SyncSet loaded = Read(bytes.str());
  EXPECT_EQ(loaded.form.log_settings, "31112");
  EXPECT_EQ(loaded.form.fixed_log_name, "run.log");
  EXPECT_EQ(loaded.form.attribute_operation, 0);
}

TEST(SettingsReaderTest, SavedListOfTwoRowsIsNumberedAndIndexed) {
  const SyncSet loaded = Read(CurrentFile());
  ASSERT_EQ(loaded.doc.rows.size(), 2u);
  EXPECT_EQ(loaded.doc.rows[0].list_position, 0);
  EXPECT_EQ(loaded.doc.rows[1].list_position, 1);
  EXPECT_EQ(loaded.doc.rows[1].array_index, 5);
  EXPECT_EQ(loaded.doc.rows[0].relative_path, "/sub/a.txt");
  // Folder number 1 stands for the folder letter 'A' set by SavedRow, and b.txt is the row at
  // index 1.
  EXPECT_EQ(loaded.doc.row_index.Find(loaded.doc.rows, 1, "b.txt"), 1u);
  EXPECT_EQ(loaded.form.list_edited, 1);
  EXPECT_EQ(loaded.form.list_kind, kListUpdate);
}

TEST(SettingsReaderTest, EndRegistAfterTheListEndsReading) {
  KvtBytes bytes = Head();
  // END_REGIST in place of the closing list marker ends reading, so the trailing 2 is never taken
  // as a list kind and list_kind stays kListNone.
  BackupAndLog(bytes, "30000")
      .Narrow("EDIT_LISTBOX")
      .Int(1)
      .Raw(SavedRowBytes(u"a", 2, u"何もしません。", 0))
      .Narrow("END_REGIST")
      .Int(2);
  const SyncSet loaded = Read(bytes.str());
  EXPECT_EQ(loaded.doc.rows.size(), 1u);
  EXPECT_EQ(loaded.form.list_kind, kListNone);
}

TEST(SettingsReaderTest, EitherStringFormAndEveryLengthFormIsAccepted) {
  const std::u16string long_text(70000, u'w');
  const std::string cp932_name = "\x93\xfa\x96\x7b";  // 日本 in code page 932
  // The 70000-character address needs the longest length form, and the 300-byte narrow string uses
  // a 0xFF byte followed by a two-byte length. The file ends after item 6, one of the places an
  // older file may end.
  const std::string bytes = KvtBytes()
                                .Int(4)
                                .WideLongForm(u"/短い/")
                                .Wide(long_text)
                                .Narrow(cp932_name)
                                .Byte(0xFF).Word(300).Raw(std::string(300, 'n'))
                                .List({})
                                .Int(0)
                                .Wide(u"")
                                .Int(0)
                                .str();
  const SyncSet loaded = Read(bytes);
  ASSERT_EQ(loaded.doc.folders.size(), 4u);
  EXPECT_EQ(loaded.doc.folders[0].address, "/短い/");
  EXPECT_EQ(loaded.doc.folders[1].address, std::string(70000, 'w'));
  EXPECT_EQ(loaded.doc.folders[2].address, "日本");
  EXPECT_EQ(loaded.doc.folders[3].address, std::string(300, 'n'));
}

TEST(SettingsWriterTest, LengthFormFollowsTheStringLength) {
  struct Case {
    std::size_t length;
    std::string prefix;  // after the wide marker
  };
  // The length form depends on the length: 254 fits in one byte, 255 and 0xFFFD take 0xFF and then
  // a two-byte length, and 0xFFFE takes 0xFF, 0xFFFF and then a four-byte length.
  const Case cases[] = {
      {254, std::string("\xFE", 1)},
      {255, std::string("\xFF\xFF\x00", 3)},
      {0xFFFD, std::string("\xFF\xFD\xFF", 3)},
      {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
  };
  for (const Case& c : cases) {
    SyncSet set;
    set.doc.folders.push_back({true, 0, std::string(c.length, 'x')});
    const std::string bytes = WriteSettings(set, {});
    // The comparison starts at offset 4 to skip the four-byte folder count, and covers the three
    // marker bytes plus the length prefix.
    EXPECT_EQ(bytes.substr(4, 3 + c.prefix.size()), std::string("\xFF\xFE\xFF", 3) + c.prefix)
        << c.length;
    EXPECT_EQ(Read(bytes).doc.folders, set.doc.folders) << c.length;
  }
}

TEST(SettingsReaderTest, CheckBytesOfAnotherCountAreNotApplied) {
  KvtBytes bytes = Head();
  // A count of 2 check bytes against three folders is not applied, so every folder keeps the
  // checked state a fresh set gives.
  BackupAndLog(bytes, "30000").Narrow("Ver.207_").Int(0);
  CompareAndLayout(bytes).Int(1).Int(2).Raw(std::string(2, '\0')).List({});
  bytes.List({}).List({}).Int(0).List({}).List({}).Int(0).Narrow("END_REGIST");
  const SyncSet loaded = Read(bytes.str());
  EXPECT_EQ(loaded.form.folder_check_boxes, 1);
  for (const CChkString& folder : loaded.doc.folders) EXPECT_TRUE(folder.check);
}

TEST(SettingsReaderTest, CurrentFileCutAnywhereIsRefusedUnlessItEndsAsAnOlderFileDid) {
  std::vector<std::size_t> older_ends;
  const std::string file = CurrentFile(&older_ends);
  SettingsWriteOptions options;
  options.save_list = true;
  ASSERT_EQ(WriteSettings(CurrentSet(), options), file);
  // Only a cut ahead of the version marker, at a place where an older file ended, can pass
  // for a whole file; every other cut, and every cut after the marker, is refused.
  std::vector<std::size_t> loaded_cuts;
  // Every proper prefix is tried, from one byte up to one byte short of the whole file.
  for (std::size_t cut = 1; cut < file.size(); ++cut) {
    SyncSet set(kArchiveFormat);
    const auto error = ReadSettings(std::string_view(file).substr(0, cut), {}, set);
    if (!error) {
      loaded_cuts.push_back(cut);
      continue;
    }
    EXPECT_TRUE(error->fault == SettingsFault::kTruncated ||
                error->fault == SettingsFault::kCutShort)
        << "cut " << cut << ": fault " << static_cast<int>(error->fault);
    // kCutShort is reported exactly when the reader ran out at the cut itself. kTruncated names
    // the start of the item that did not fit.
    EXPECT_EQ(error->fault == SettingsFault::kCutShort, error->offset == cut) << "cut " << cut;
  }
  EXPECT_EQ(loaded_cuts, older_ends);
  // The longest accepted prefix ends after the list kind. It still carries both rows, but none of
  // the name lists that follow the version marker.
  const SyncSet older = Read(file.substr(0, older_ends.back()));
  EXPECT_EQ(older.doc.rows.size(), 2u);
  EXPECT_EQ(older.form.list_kind, kListUpdate);
  EXPECT_TRUE(older.doc.name_except.empty());
}

TEST(SettingsReaderTest, EveryVersionIsRefusedWhenCutBeforeItsLastItem) {
  struct Case {
    const char* marker;
    std::function<void(KvtBytes&)> items;  // what follows the marker
  };
  const auto name_filters = [](KvtBytes& b) -> KvtBytes& {
    return b.List({u"a.txt"}).List({u"b.txt"}).Int(2).List({u"src"}).List({u"obj"}).Int(2);
  };
  const Case cases[] = {
      {"Ver.178_", [](KvtBytes& b) { b.Int(1); }},
      {"Ver.192_", [](KvtBytes& b) { CompareAndLayout(b.Int(1)); }},
      {"Ver.201_",
       [](KvtBytes& b) {
         CompareAndLayout(b.Int(1)).Int(0).List({u"tmp"}).List({u"obj"}).Int(1).Int(1);
       }},
      {"Ver.207_",  // ended by the end marker right after the name filters
       [&](KvtBytes& b) {
         // The last two cases give the two ways a 207 file may end after its name filters.
         name_filters(CompareAndLayout(b.Int(1)).Int(0).List({u"tmp"})).Narrow("END_REGIST");
       }},
      {"Ver.207_",  // ended by the display filter after "A"
       [&](KvtBytes& b) {
         name_filters(CompareAndLayout(b.Int(1)).Int(0).List({u"tmp"})).Narrow("A").Int(3);
       }},
  };
  for (const Case& c : cases) {
    KvtBytes bytes = Head();
    BackupAndLog(bytes, "30000");
    const std::size_t marker_at = bytes.size();
    bytes.Narrow(c.marker);
    c.items(bytes);
    const std::string file = bytes.str();
    EXPECT_EQ(Read(file).form.attribute_operation, 1) << c.marker;
    // Cuts start one byte past the marker's start, because a file ending right before the marker
    // is a whole older file.
    for (std::size_t cut = marker_at + 1; cut < file.size(); ++cut) {
      SyncSet set(kArchiveFormat);
      EXPECT_TRUE(ReadSettings(std::string_view(file).substr(0, cut), {}, set).has_value())
          << c.marker << " cut at " << cut << " of " << file.size();
    }
  }
}

TEST(SettingsReaderTest, DamagedFilesAreRefusedAndLeaveTheSetAsItWas) {
  const std::string file = CurrentFile();
  // The 12 marker characters and the four-byte row count are skipped, so this is where the first
  // row starts.
  const std::size_t first_row = file.find("EDIT_LISTBOX") + 12 + 4;
  // Skips the marker text, attribute_operation (4), the Word (2), the comparison block (20) and
  // the integer before the widths (4), landing on the first column width.
  const std::size_t widths = file.find("Ver.207_") + 8 + 4 + 2 + 20 + 4;
  struct Case {
    const char* name;
    std::string bytes;
    SettingsFault fault;
    std::size_t offset;
  };
  // Offsets trace the layout. "rows beyond the end" cuts inside the first 876-byte row and is
  // refused at the count, 4 bytes before it. widths plus 28 is just past the seven widths. 11 is
  // END_REGIST's 10 characters plus its length byte. 14 is the count (4), wide marker (3), length
  // byte (1) and "/a/" (6).
  const Case cases[] = {
      {"empty", "", SettingsFault::kEmpty, 0},
      {"cut inside the count", file.substr(0, 2), SettingsFault::kTruncated, 0},
      {"cut inside an address", file.substr(0, 10), SettingsFault::kTruncated, 4},
      {"rows beyond the end", file.substr(0, first_row + 500), SettingsFault::kTruncated,
       first_row - 4},
      {"cut inside the column widths", file.substr(0, widths + 10), SettingsFault::kTruncated,
       widths},
      {"cut after the column widths", file.substr(0, widths + 28), SettingsFault::kCutShort,
       widths + 28},
      {"cut before the end marker", file.substr(0, file.size() - 11), SettingsFault::kCutShort,
       file.size() - 11},
      {"another end marker", file.substr(0, file.size() - 1) + "X", SettingsFault::kNoEndMark,
       file.size() - 11},
      {"ends after the folder list", KvtBytes().Int(1).Wide(u"/a/").str(),
       SettingsFault::kCutShort, 14},
      {"negative folder count", KvtBytes().Int(-1).str(), SettingsFault::kBadCount, 0},
      {"count larger than the file", KvtBytes().Int(0x7FFFFFFF).Wide(u"x").str(),
       SettingsFault::kTruncated, 0},
      {"length larger than the file",
       KvtBytes().Int(1).Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(0xFFFF).Int(0x7FFFFFFF).str(),
       SettingsFault::kTruncated, 4},
      {"doubled wide marker",
       KvtBytes().Int(1).Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(0xFFFE).Byte(0).str(),
       SettingsFault::kBadString, 4},
      {"eight-byte length form",
       KvtBytes().Int(1).Byte(0xFF).Word(0xFFFF).Int(-1).Raw(std::string(8, '\0')).str(),
       SettingsFault::kBadString, 4},
      {"NUL inside an address", KvtBytes().Int(1).Wide(std::u16string(u"a\0b", 3)).str(),
       SettingsFault::kBadString, 4},
  };
  for (const Case& c : cases) {
    SyncSet set = CurrentSet();
    const auto error = ReadSettings(c.bytes, {}, set);
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->fault, c.fault) << c.name;
    EXPECT_EQ(error->offset, c.offset) << c.name;
    // Each refusal must leave the set as it was, so it is compared with a fresh CurrentSet.
    EXPECT_EQ(set, CurrentSet()) << c.name;
  }
}

TEST(SettingsReaderTest, SavedRowLeadingOutOfItsFolderIsRefused) {
  KvtBytes bytes = Head();
  BackupAndLog(bytes, "30000")
      .Narrow("EDIT_LISTBOX")
      .Int(2)
      .Raw(SavedRowBytes(u"a.txt", 5, u"コピーします。", 0))
      .Raw(SavedRowBytes(u"/../../.bashrc", 5, u"コピーします。", 1));
  // The second row is the last thing written and takes 876 bytes, so it starts at size minus 876.
  // The refusal points at it, not at the first row.
  const std::size_t second_row = bytes.size() - 876;
  SyncSet set(kArchiveFormat);
  const auto error = ReadSettings(bytes.str(), {}, set);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->fault, SettingsFault::kUnsafeName);
  EXPECT_EQ(error->offset, second_row);
}

TEST(SettingsWriterTest, SavedListHoldsTheShownRowsPreparedForSaving) {
  SyncSet set(kArchiveFormat);
  set.form.list_edited = 1;
  set.form.list_kind = kListUpdate;
  set.form.display_filter = 1;
  // Action codes 1 | 16 and 5 | 32 are saved as 1 and 5, with the matching pending action text and
  // a dashed stamp. same.txt, at list position -1, is left out, so three rows save as two.
  set.doc.rows = {SavedRow("done.txt", 1 | 16, "コピー完了。", 0, 0),
                  SavedRow("same.txt", 2, "何もしません。", 1, -1),
                  SavedRow("new.txt", 5 | 32, "コピー失敗。", 2, 1)};
  set.doc.rows[0].base_stamp.SetText("24/03/05,07:08");
  SettingsWriteOptions options;
  options.save_list = true;
  SyncSet loaded = Read(WriteSettings(set, options));
  ASSERT_EQ(loaded.doc.rows.size(), 2u);
  EXPECT_EQ(loaded.doc.rows[0].relative_path, "done.txt");
  EXPECT_EQ(loaded.doc.rows[0].action_code, 1u);
  EXPECT_EQ(loaded.doc.rows[0].action_text, "上書きコピーします。");
  EXPECT_EQ(loaded.doc.rows[0].base_stamp.Text(), "--/--/--,-:-");
  EXPECT_EQ(loaded.doc.rows[1].relative_path, "new.txt");
  EXPECT_EQ(loaded.doc.rows[1].action_code, 5u);
  EXPECT_EQ(loaded.doc.rows[1].action_text, "コピーします。");

  options.leave_date = true;
  // shown_rows gives the rows to save in its own order, so new.txt comes first. leave_date keeps
  // the stamp text "24/03/05,07:08".
  options.shown_rows = std::vector<std::size_t>{2, 0, 99};
  loaded = Read(WriteSettings(set, options));
  ASSERT_EQ(loaded.doc.rows.size(), 2u) << "indexes beyond the rows are skipped";
  EXPECT_EQ(loaded.doc.rows[0].relative_path, "new.txt");
  EXPECT_EQ(loaded.doc.rows[1].base_stamp.Text(), "24/03/05,07:08");

  set.form.list_edited = 0;
  EXPECT_TRUE(Read(WriteSettings(set, options)).doc.rows.empty())
      << "an unedited list is never saved";
}

// A row whose path the stored form cannot hold whole (a cut path names another file) or that
// would read back with a ".." component (a Linux name holding "..\\") is left out: the file
// stays readable and no row acts on another file.
TEST(SettingsWriterTest, RowsWhosePathsCannotBeStoredAreLeftOut) {
  SyncSet set(kArchiveFormat);
  set.form.list_edited = 1;
  set.form.list_kind = kListDelete;
  // The path "fits" is 1 + 200 + 1 + 123 = 325 characters and is kept, while the same path with
  // one more character is left out. The "..\\" row and the row holding the lone \xe9 byte are also
  // dropped, which leaves two rows.
  const std::string fits = "/" + std::string(200, 'd') + "/" + std::string(123, 'n');
  set.doc.rows = {SavedRow(fits, 1, "削除します。", 0, 0),
                  SavedRow(fits + "x", 1, "削除します。", 1, 1),
                  SavedRow("/sub/..\\evil", 1, "削除します。", 2, 2),
                  SavedRow("/sub/a\\b.txt", 1, "削除します。", 3, 3),
                  SavedRow("/caf\xe9.txt", 1, "削除します。", 4, 4)};
  SettingsWriteOptions options;
  options.save_list = true;
  const SyncSet loaded = Read(WriteSettings(set, options));
  ASSERT_EQ(loaded.doc.rows.size(), 2u);
  EXPECT_EQ(loaded.doc.rows[0].relative_path, fits);
  EXPECT_EQ(loaded.doc.rows[1].relative_path, "/sub/a\\b.txt");
}

TEST(SettingsWriterTest, OverlongLogSettingsAreCutToFiveDigits) {
  SyncSet set;
  // The writer keeps the first five characters, so the reader accepts the text and goes on. A
  // six-character text would stop it.
  set.form.log_settings = "3000012";
  set.form.attribute_operation = 1;
  const SyncSet loaded = Read(WriteSettings(set, {}));
  EXPECT_EQ(loaded.form.log_settings, "30000");
  EXPECT_EQ(loaded.form.attribute_operation, 1) << "the items after it are still read";
}

TEST(SettingsFileTest, SaveAndLoadThroughTheFileSystem) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kovalt_settings_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "set.kvt";
  SyncSet set(kArchiveFormat);
  set.doc.folders.push_back({true, 0, "/data/"});
  set.form.duplicate_copy = 0;  // pushed into the document by the save
  std::error_code ec;
  // Saving pushes form values into the document, so the form's duplicate_copy of 0 reaches the
  // file.
  ASSERT_TRUE(SaveSettingsFile(path, set, {}, ec)) << ec.message();
  SyncSet loaded(kArchiveFormat);
  EXPECT_EQ(LoadSettingsFile(path, {}, loaded), std::nullopt);
  EXPECT_EQ(loaded.doc.duplicate_copy, 0);

  // A folder count of 1 followed by a lone 0xFF cannot be read. The load must fail, name the path
  // in its message and keep the one folder loaded before.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string("\x01\0\0\0\xff", 5);
  const auto message = LoadSettingsFile(path, {}, loaded);
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find(path.string()), std::string::npos) << *message;
  EXPECT_EQ(loaded.doc.folders.size(), 1u);
  std::filesystem::remove_all(dir);
}

TEST(SettingsFileTest, OnlyARegularFileOfASettingsFileSizeIsRead) {
  test::TreeBuilder files;
  const std::filesystem::path fifo = files.Path("pipe.kvt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: one byte past the bound costs no disk.
  const std::filesystem::path big = files.Path("big.kvt");
  std::ofstream(big).close();
  // kMaxSettingsFileBytes + 1 is the smallest size that must be refused as too large.
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxSettingsFileBytes + 1)), 0);
  const struct {
    std::filesystem::path path;
    SettingsFault fault;
  } cases[] = {
      {files.Root(), SettingsFault::kNotAFile},
      {fifo, SettingsFault::kNotAFile},  // no writer: opening it would wait forever
      {"/dev/null", SettingsFault::kNotAFile},
      {big, SettingsFault::kTooLarge},
  };
  for (const auto& c : cases) {
    SyncSet set = CurrentSet();
    const auto message = LoadSettingsFile(c.path, {}, set);
    ASSERT_TRUE(message.has_value()) << c.path;
    // Each message is UnreadableMessage for the fault at offset 0, and the set keeps every value
    // it held.
    EXPECT_EQ(*message, UnreadableMessage(c.path, {c.fault, 0}));
    EXPECT_NE(message->find(c.path.string()), std::string::npos) << *message;
    EXPECT_EQ(set, CurrentSet()) << c.path;
  }
}

TEST(SettingsFileTest, SaveRefusesAListLongerThanTheReaderTakes) {
  test::TreeBuilder files;
  const std::filesystem::path path = files.Path("long.kvt");
  SyncSet set = CurrentSet();
  SettingsWriteOptions options;
  options.save_list = true;
  // One more index than the reader accepts, so the save must fail with file_too_large and leave no
  // file behind.
  options.shown_rows = std::vector<std::size_t>(kMaxSavedRows + 1, 0);
  std::error_code ec;
  EXPECT_FALSE(SaveSettingsFile(path, set, options, ec));
  EXPECT_EQ(ec, std::errc::file_too_large);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kovalt
