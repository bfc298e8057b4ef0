/*
 * Checks the batch file format end to end: each row is eight CRLF lines of description, name,
 * kind, confirm, path and three unused lines. ReadBatch and LoadBatchFile pick code page 932,
 * UTF-8 or UTF-8 with a mark from the bytes, and WriteBatch and SaveBatchFile write rows back.
 * Unedited rows keep the bytes they were read as, so an unedited file is written back byte for
 * byte, while edited and new rows are encoded afresh. A failed read leaves the given batch as it
 * was and reports a fault with its line.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "core/batch/batch_edits.h"
#include "core/batch/batch_reader.h"
#include "core/batch/batch_writer.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"
#include "support/tree_builder.h"

namespace kovalt {
namespace {

using Fields = std::tuple<std::string, std::string, int, int, std::string>;

// Only the five stored fields, so rows compare without the bytes they were read as.
Fields FieldsOf(const BatchRow& row) {
  return {row.description, row.name, row.kind, row.confirm, row.path};
}

std::vector<Fields> FieldsOf(const Batch& batch) {
  std::vector<Fields> fields;
  for (const BatchRow& row : batch.rows) fields.push_back(FieldsOf(row));
  return fields;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture folder comes from the KOVALT_BATCH_FIXTURES macro.
std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(KOVALT_BATCH_FIXTURES) / name;
}

Batch Read(std::string_view bytes) {
  Batch batch;
  // No error means success; on failure the test fails with the fault's line but still gets the
  // batch back.
  const std::optional<BatchError> error = ReadBatch(bytes, batch);
  EXPECT_FALSE(error.has_value()) << "line " << (error ? error->line : 0);
  return batch;
}

// value() throws when the text has no code page 932 form, so only texts that have one are passed
// in.
std::string Cp932(std::string_view utf8) { return text::Utf8ToCp932(utf8).value(); }

// The 8-line groups of a file, one string per row.
std::vector<std::string> Groups(std::string_view bytes) {
  std::vector<std::string> groups;
  while (!bytes.empty()) {
    std::size_t end = 0;
    // Eight CRLF ends close one row's group; this expects the complete groups WriteBatch writes.
    for (int line = 0; line < 8; ++line) end = bytes.find("\r\n", end) + 2;
    groups.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return groups;
}

std::string Joined(const std::vector<std::string>& groups) {
  std::string bytes;
  for (const std::string& group : groups) bytes += group;
  return bytes;
}

TEST(BatchFileTest, FixturesAreWrittenBackByteForByte) {
  const struct {
    const char* name;
    std::size_t rows;
    BatchEncoding encoding;
  } cases[] = {
      {"windows_extension_chars.kvs", 9, BatchEncoding::kCp932},
      {"utf8_bom.kvs", 2, BatchEncoding::kUtf8Bom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Batch batch;
    ASSERT_EQ(LoadBatchFile(Fixture(c.name), batch), std::nullopt);
    EXPECT_EQ(batch.rows.size(), c.rows);
    EXPECT_EQ(batch.encoding, c.encoding);
    EXPECT_FALSE(batch.modified);

    const std::string bytes = FileBytes(Fixture(c.name));
    // No edit is made: every row writes the bytes it was read as, which must give the file again.
    const EncodedBatch written = WriteBatch(batch);
    EXPECT_EQ(written.encoding, c.encoding);
    EXPECT_TRUE(written.bytes == bytes) << "the unedited batch changed on writing";

    test::TreeBuilder dir;
    std::error_code ec;
    ASSERT_TRUE(SaveBatchFile(dir.Path("saved.kvs"), batch, ec)) << ec.message();
    EXPECT_TRUE(FileBytes(dir.Path("saved.kvs")) == bytes);
    // The save leaves only saved.kvs in the folder, no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1)
        << "no temporary file is left";
  }
}

TEST(BatchFileTest, WindowsFixtureDecodesEveryRowKind) {
  const Batch batch = Read(FileBytes(Fixture("windows_extension_chars.kvs")));
  ASSERT_EQ(batch.rows.size(), 9u);
  // The first three are settings rows of kinds 1, 0 and 3 with their Windows paths kept as read;
  // the rest are the fixed event rows.
  const std::vector<Fields> expected = {
      {"説明：売上①Ⅰ.kvt", "売上①Ⅰ.kvt", 1, 0, "C:\\データ\\売上①Ⅰ.kvt"},
      {"IBM拡張 ⅰⅠ纊￢", "ibmⅠ.kvt", 0, 1, "D:\\纊\\ibmⅠ.kvt"},
      {"NEC選定IBM拡張 纊￢德≒∵", "nec纊.kvt", 3, 1, "\\\\server\\共有\\nec纊.kvt"},
      {"モデムまたはVPN接続します。", "会社VPN", 10, 1, "ダイアルアップとVPNネットワーク"},
      {"ＦＴＰの接続を閉じます", "FTP-CLOSE:", 12, 0, "定義した処理"},
      {"結果をCSVファイルにして出力します。", "ﾃｽﾄ.csv", 13, 0, "C:\\データ\\"},
      {"ウエイト時間（指定秒待ちます）", "WAIT_TIME: 5", 15, 0, "定義した処理"},
      {"モデムまたはVPNを切断します。", "MDM-OFF:", 11, 0, "ダイアルアップとVPNネットワーク"},
      {"Kovaltからシャットダウン処理を行います", "終了までの時間:30秒", 14, 0, "定義した処理"},
  };
  EXPECT_EQ(FieldsOf(batch), expected);
  // The fixture holds codes that encoding the decoded text would not give back, so writing it
  // back exactly needs the bytes as read.
  for (const std::size_t row : {1u, 2u}) {
    // read_as holds the texts as read; for rows 1 and 2, encoding the decoded text gives other
    // bytes.
    EXPECT_NE(Cp932(batch.rows[row].description), batch.rows[row].read_as->description) << row;
    EXPECT_NE(Cp932(batch.rows[row].name), batch.rows[row].read_as->name) << row;
  }
}

TEST(BatchFileTest, EditedRowsAreEncodedAndTheOthersKeepTheirBytes) {
  const std::string bytes = FileBytes(Fixture("windows_extension_chars.kvs"));
  const std::vector<std::string> groups = Groups(bytes);
  ASSERT_EQ(groups.size(), 9u);
  Batch batch = Read(bytes);

  // Row 3 is a connect row, so its item text is its description, and only the first line of group
  // 3 changes.
  ASSERT_TRUE(EditItemText(batch, 3, "社外VPN①"));
  std::vector<std::string> expected = groups;
  const std::string old_line = Cp932("モデムまたはVPN接続します。");
  expected[3].replace(0, old_line.size(), Cp932("社外VPN①"));
  EncodedBatch written = WriteBatch(batch);
  EXPECT_EQ(written.encoding, BatchEncoding::kCp932);
  EXPECT_TRUE(written.bytes == Joined(expected));

  // Rows carry their bytes when they move; new rows are encoded.
  MoveRowsDown(batch, std::vector<std::size_t>{1});
  // Row 1 carries its read bytes below row 2, so the expected groups simply swap.
  std::swap(expected[1], expected[2]);
  // The new wait row has no read bytes and is encoded with its defaults: delay 2, kind 15.
  AddWaitRow(batch);
  expected.push_back(Cp932("ウエイト時間（指定秒待ちます）\r\nWAIT_TIME: 2\r\n15\r\n0\r\n"
                           "定義した処理\r\n\r\n\r\n\r\n"));
  EXPECT_TRUE(WriteBatch(batch).bytes == Joined(expected));
}

TEST(BatchFileTest, ATextWithoutCp932FormMakesTheFileUtf8) {
  test::TreeBuilder dir;
  const std::filesystem::path path = dir.Path("batch.kvs");
  Batch batch = Read(FileBytes(Fixture("windows_extension_chars.kvs")));
  const std::vector<Fields> before = FieldsOf(batch);
  // ☃ has no code page 932 form, so the save writes the whole file as UTF-8 with a mark and the
  // batch takes that encoding.
  ASSERT_TRUE(EditItemText(batch, 4, "Café ☃"));
  std::error_code ec;
  ASSERT_TRUE(SaveBatchFile(path, batch, ec)) << ec.message();
  EXPECT_FALSE(batch.modified);
  EXPECT_EQ(batch.encoding, BatchEncoding::kUtf8Bom);

  const std::string saved = FileBytes(path);
  EXPECT_TRUE(saved.starts_with("\xEF\xBB\xBF"));
  EXPECT_TRUE(text::IsValidUtf8(saved));
  Batch loaded;
  ASSERT_EQ(LoadBatchFile(path, loaded), std::nullopt);
  std::vector<Fields> expected = before;
  std::get<0>(expected[4]) = "Café ☃";
  EXPECT_EQ(FieldsOf(loaded), expected);
  EXPECT_TRUE(WriteBatch(loaded).bytes == saved) << "the saved UTF-8 file is kept as it is";

  // Without that text the file goes back to code page 932 (the characters with two codes
  // now take the codes the encoder picks).
  DeleteRows(loaded, std::vector<std::size_t>{4});
  // With every text encodable again, the writer returns to code page 932. Rows 1 and 2 now get the
  // encoder's codes, so only fields are compared, not fixture bytes.
  const EncodedBatch again = WriteBatch(loaded);
  EXPECT_EQ(again.encoding, BatchEncoding::kCp932);
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(FieldsOf(Read(again.bytes)), expected);
}

TEST(BatchFileTest, SettingsRowAndPauseRowAreSixteenLines) {
  Batch batch;
  AddSettingsRow(batch, "/home/user/sets/data.kvt");
  AddWaitRow(batch);
  const EncodedBatch written = WriteBatch(batch);
  EXPECT_EQ(written.encoding, BatchEncoding::kCp932);
  // A settings row has 説明： plus the file name, the file name, kind 0, confirm 0, the path as
  // given, then three empty lines.
  EXPECT_TRUE(written.bytes == Cp932("説明：data.kvt\r\n"
                                     "data.kvt\r\n"
                                     "0\r\n"
                                     "0\r\n"
                                     "/home/user/sets/data.kvt\r\n"
                                     "\r\n\r\n\r\n"
                                     "ウエイト時間（指定秒待ちます）\r\n"
                                     "WAIT_TIME: 2\r\n"
                                     "15\r\n"
                                     "0\r\n"
                                     "定義した処理\r\n"
                                     "\r\n\r\n\r\n"));
}

TEST(BatchFileTest, TextsInTheUnusedLinesAreLostOnSaving) {
  const std::string bytes = Cp932(
      "説明A\r\na.kvt\r\n1\r\n0\r\n/s/a.kvt\r\n六\r\n七\r\n八\r\n"
      "説明B\r\nb.kvt\r\n3\r\n1\r\n/s/b.kvt\r\nfourteen\r\nfifteen\r\nsixteen\r\n");
  // Lines six to eight are read but not kept, so writing gives them back empty.
  const Batch batch = Read(bytes);
  const std::vector<Fields> expected = {{"説明A", "a.kvt", 1, 0, "/s/a.kvt"},
                                        {"説明B", "b.kvt", 3, 1, "/s/b.kvt"}};
  EXPECT_EQ(FieldsOf(batch), expected);
  EXPECT_TRUE(WriteBatch(batch).bytes ==
              Cp932("説明A\r\na.kvt\r\n1\r\n0\r\n/s/a.kvt\r\n\r\n\r\n\r\n"
                    "説明B\r\nb.kvt\r\n3\r\n1\r\n/s/b.kvt\r\n\r\n\r\n\r\n"));
}

TEST(BatchFileTest, GroupsLineEndsAndCutFiles) {
  const std::string row = "d\r\nn\r\n1\r\n1\r\n/p\r\n\r\n\r\n\r\n";
  const Fields full = {"d", "n", 1, 1, "/p"};
  // A cut-short last group still makes a row, with missing fields empty or 0. Fewer than eight
  // trailing blank lines make no row, but a full group does. LF alone ends a line, and only the
  // one CR right before an LF is dropped, so d\r\r\n reads as d\r.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Fields> rows;
  } cases[] = {
      {"empty file", "", {}},
      {"last group of two lines", row + "d2\r\nn2\r\n", {full, {"d2", "n2", 0, 0, ""}}},
      {"last group of a description only", row + "d2", {full, {"d2", "", 0, 0, ""}}},
      {"cut inside the path", "d\r\nn\r\n5\r\n1\r\n/pa", {{"d", "n", 5, 1, "/pa"}}},
      {"cut in the unused lines", "d\r\nn\r\n5\r\n1\r\n/p\r\nx", {{"d", "n", 5, 1, "/p"}}},
      {"blank lines after the last row", row + "\r\n\r\n\r\n", {full}},
      {"a whole group of empty lines is a row", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
       {{"", "", 0, 0, ""}}},
      {"LF line ends", "d\nn\n1\n1\n/p\n\n\n\n", {full}},
      {"one CR dropped before LF, others kept", "d\r\r\nn\rx\r\n1\r\n1\r\n/p\r\n",
       {{"d\r", "n\rx", 1, 1, "/p"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Batch batch = Read(c.bytes);
    EXPECT_EQ(FieldsOf(batch), c.rows);
    // Written complete, the rows read back the same and are written the same again.
    const std::string written = WriteBatch(batch).bytes;
    // Every row is written as a full eight-line group, however it was cut when read.
    EXPECT_EQ(Groups(written).size(), c.rows.size());
    const Batch again = Read(written);
    EXPECT_EQ(FieldsOf(again), c.rows);
    EXPECT_EQ(WriteBatch(again).bytes, written);
  }
}

TEST(BatchFileTest, NumberLinesReadLikeTheWindowsProgramAndKeepTheirBytes) {
  const struct {
    std::string line;
    std::optional<int> kind;  // nullopt: not a batch file
  } cases[] = {
      {"1", 1},      {" 3", 3},     {"\t+2", 2},   {"-1", 65535}, {"12abc", 12},
      {"", 0},       {"  ", 0},     {"65537", 1},  {"99999999999", 65535},
      {"abc", std::nullopt},        {"-", std::nullopt},          {"１", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string bytes = Cp932("d\r\nn\r\n" + c.line + "\r\n0\r\n/p\r\n\r\n\r\n\r\n");
    Batch batch;
    const std::optional<BatchError> error = ReadBatch(bytes, batch);
    if (!c.kind) {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->fault, BatchFault::kBadNumber);
      EXPECT_EQ(error->line, 3u);
      continue;
    }
    ASSERT_FALSE(error.has_value());
    EXPECT_EQ(batch.rows.at(0).kind, *c.kind);
    // The unchanged row keeps its number line's bytes, so " 3" and "12abc" are written as read.
    EXPECT_EQ(WriteBatch(batch).bytes, bytes);
    // Once changed, the kind is written as plain decimal.
    SetRowKind(batch, 0, 4);
    EXPECT_NE(WriteBatch(batch).bytes.find("n\r\n4\r\n0\r\n"), std::string::npos)
        << "a changed number is written in decimal";
  }
}

TEST(BatchFileTest, WhatIsNoBatchFileIsRefusedAndLeavesTheBatchAlone) {
  const std::string row = "d\r\nn\r\n1\r\n0\r\n/p\r\n\r\n\r\n\r\n";
  const struct {
    const char* what;
    std::string bytes;
    BatchFault fault;
    std::size_t line;
  } cases[] = {
      {"NUL byte", row + std::string("d\r\nn\0x\r\n", 9), BatchFault::kNotText, 10},
      {"UTF-16LE with a mark", std::string("\xFF\xFE" "d\0\r\0\n\0", 8), BatchFault::kNotText, 1},
      {"UTF-16BE with a mark", std::string("\xFE\xFF\0d", 4), BatchFault::kNotText, 1},
      {"a settings file", std::string("\x03\0\0\0\x0dmy set", 11), BatchFault::kNotText, 1},
      {"confirm line of text", row + "d\r\nn\r\n0\r\nyes\r\n", BatchFault::kBadNumber, 12},
      {"blank lines beyond the most rows", std::string((kMaxBatchRows + 1) * 8, '\n'),
       BatchFault::kTooManyRows, kMaxBatchRows * 8 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Batch batch;
    AddFtpCloseRow(batch);
    const Batch before = batch;
    const std::optional<BatchError> error = ReadBatch(c.bytes, batch);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->fault, c.fault);
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(batch, before);
  }
}

TEST(BatchFileTest, EncodingIsTakenFromTheBytes) {
  // ASCII and bytes that read as both encodings go to code page 932; UTF-8 is chosen only for
  // bytes that are not code page 932. Undecodable code page 932 bytes become U+FFFD while the file
  // stays code page 932.
  const struct {
    const char* what;
    std::string bytes;
    BatchEncoding encoding;
    std::string description;
  } cases[] = {
      {"ASCII", "plain\r\n", BatchEncoding::kCp932, "plain"},
      {"code page 932", "\x90\xe0\x96\xbe\r\n", BatchEncoding::kCp932, "説明"},
      // Half-width katakana that happen to form UTF-8: Windows wrote them as code page 932.
      {"valid UTF-8 that is code page 932", "\xc3\xbd\r\n", BatchEncoding::kCp932, "ﾃｽ"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF設定\r\n", BatchEncoding::kUtf8Bom, "設定"},
      {"UTF-8 that is no code page 932", "設定\r\n", BatchEncoding::kUtf8, "設定"},
      {"undecodable code page 932", "a\x80\xa0z\r\n", BatchEncoding::kCp932, "a\uFFFD\uFFFDz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Batch batch = Read(c.bytes);
    EXPECT_EQ(batch.encoding, c.encoding);
    ASSERT_EQ(batch.rows.size(), 1u);
    EXPECT_EQ(batch.rows[0].description, c.description);
    // Completed to eight lines, and otherwise as read: the same bytes and encoding.
    const EncodedBatch written = WriteBatch(batch);
    EXPECT_EQ(written.encoding, c.encoding);
    // Written back, the file starts with the same bytes, only filled out to eight lines.
    EXPECT_TRUE(written.bytes.starts_with(c.bytes));
  }
}

TEST(BatchFileTest, LineFeedsAndNulsInTextsAreWrittenAsBlanks) {
  Batch batch;
  AddConnectRow(batch, "a\nb");
  // In x\r\ny\0z\r the LF and NUL become blanks and each CR stays; the last CR survives because
  // the reader drops only one CR before the written line end.
  EditItemText(batch, 0, std::string("x\r\ny\0z\r", 7));
  const Batch again = Read(WriteBatch(batch).bytes);
  ASSERT_EQ(again.rows.size(), 1u);
  EXPECT_EQ(again.rows[0].description, "x\r y z\r") << "a CR alone ends no line";
  EXPECT_EQ(again.rows[0].name, "a b");
}

TEST(BatchFileTest, LoadAndSaveFailuresAreReported) {
  test::TreeBuilder dir;
  dir.File("text.kvs", test::TreeBuilder::kDefaultTime, "d\r\nn\r\nkind\r\n");
  const std::filesystem::path big = dir.Path("big.kvs");
  std::ofstream(big).close();
  // truncate makes the file one byte over kMaxBatchFileBytes without writing its contents.
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxBatchFileBytes + 1)), 0);
  const struct {
    std::filesystem::path path;
    const char* says;
  } cases[] = {
      {dir.Path("missing.kvs"), "一括ファイルを開けません"},
      {dir.Root(), "通常のファイルではありません"},
      {"/dev/null", "通常のファイルではありません"},
      {big, "上限 16777216 バイト"},
      {dir.Path("text.kvs"), "（3 行目）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Batch batch;
    AddWaitRow(batch);
    const std::optional<std::string> message = LoadBatchFile(c.path, batch);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find(c.path.string()), std::string::npos) << *message;
    EXPECT_NE(message->find(c.says), std::string::npos) << *message;
    EXPECT_EQ(batch.rows.size(), 1u);
  }

  Batch batch;
  AddWaitRow(batch);
  std::error_code ec;
  // The folder does not exist, so the save fails and sets ec.
  EXPECT_FALSE(SaveBatchFile(dir.Path("no/such/folder/b.kvs"), batch, ec));
  EXPECT_TRUE(ec);
  EXPECT_TRUE(batch.modified) << "an unsaved batch stays modified";
  // A failed save gives the row no read bytes.
  EXPECT_FALSE(batch.rows[0].read_as.has_value());
}

}  // namespace
}  // namespace kovalt
