#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/log/csv_export.h"
#include "log_test_support.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/user_folders.h"
#include "platform/store/profile_file.h"
#include "platform/text/japanese_codec.h"
#include "support/recording_front_end.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;
using test::Slurp;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeader =
    "ファイル名,比較結果,基準ﾀｲﾑｽﾀﾝﾌﾟ,基準サイズ,比較ﾀｲﾑｽﾀﾝﾌﾟ,比較サイズ,処理内容\r\n";

CResultRow Row(std::string path, std::uint64_t base_size, std::uint64_t comp_size,
               char letter = 'A') {
  CResultRow row;
  row.relative_path = std::move(path);
  row.result_text = "基準が新しい";
  row.base_stamp.SetText("22/11/07,13:45");
  row.comp_stamp.SetText("21/01/02,03:04");
  row.base_size = base_size;
  row.comp_size = comp_size;
  row.action_text = "上書きコピーします。";
  row.action_code = 1;
  row.folder_letter = letter;
  return row;
}

class CsvExportTest : public ::testing::Test {
 protected:
  CsvExportTest() {
    folders_ = {{true, 0, "/home/u/src/"}, {true, 0, "/mnt/backup/"}};
    rows_ = {Row("memo.txt", 1234567, 1000), Row("/報告書/データ 1.csv", 0, 42)};
  }

  // Sets a key of the CSV section, or removes the whole file for nullopt.
  void SetCsv(std::string_view key, std::optional<std::string> value) {
    if (value) {
      ASSERT_TRUE(ini_.WriteString("CSV", key, *value));
    } else {
      stdfs::remove(ini_.Path());
    }
  }

  CsvExportOutcome Export(CsvOrder order = CsvOrder::kAllRows) {
    const CsvExportView view{.folders = folders_,
                             .rows = rows_,
                             .list_rows = list_rows_,
                             .front_end = &front_end_,
                             .stop = &stop_};
    return ExportCsv(view, order, Out(), ini_);
  }

  stdfs::path Out() { return scratch_.Path() / "result.csv"; }
  // Returns the file's text as UTF-8, whichever encoding it was written in.
  std::string Text() { return text::DecodeLegacyText(Slurp(Out())); }

  // Returns what follows the header line.
  std::string RowLines() {
    const std::string text = Text();
    constexpr std::string_view kHeaderEnd = "処理内容\r\n";
    return text.substr(text.find(kHeaderEnd) + kHeaderEnd.size());
  }

  fs::PrivateTempFolder scratch_;
  ProfileFile ini_{scratch_.Path() / "kovalt.ini"};
  std::vector<CChkString> folders_;
  std::vector<CResultRow> rows_;
  std::vector<std::size_t> list_rows_;
  test::RecordingFrontEnd front_end_;
  std::atomic<int> stop_{0};
};

TEST_F(CsvExportTest, PlainLayoutInCp932) {
  folders_.push_back({false, 0, "ftp://user:secret@host/dir/"});
  const CsvExportOutcome outcome = Export();
  EXPECT_EQ(outcome.status, CsvExportStatus::kWritten);
  EXPECT_EQ(outcome.rows_written, 2u);

  const std::string expected = std::string("基: /home/u/src/\r\n") +
                               "A : /mnt/backup/\r\n"
                               "B : ftp://user:****@host/dir/\r\n" +
                               std::string(kHeader) +
                               "memo.txt,基準が新しい,22/11/07 13:45,1234567,21/01/02 03:04,1000,"
                               "上書きコピーします。\r\n"
                               "/報告書/データ 1.csv,基準が新しい,22/11/07 13:45,0,21/01/02 03:04,42,"
                               "上書きコピーします。\r\n";
  const std::string bytes = Slurp(Out());
  // Every character has a CP932 form, so the file is CP932 (no BOM).
  EXPECT_EQ(bytes, text::Utf8ToCp932(expected).value());
}

TEST_F(CsvExportTest, SeparatorSettings) {
  struct Case {
    std::optional<std::string> value;  // nullopt: no kovalt.ini at all
    std::string separator;
  };
  const Case cases[] = {
      {std::nullopt, ","}, {"\\t", "\t"}, {";;", ";"}, {"", ","}, {"、;", "、"}, {"|", "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(missing)"));
    EXPECT_EQ(CsvSeparator(c.value.value_or(",")), c.separator);
    SetCsv("SEPARATOR", c.value);
    ASSERT_EQ(Export().status, CsvExportStatus::kWritten);
    const std::string s = c.separator;
    const std::string expected_row = "memo.txt" + s + "基準が新しい" + s + "22/11/07 13:45" + s +
                                     "1234567" + s + "21/01/02 03:04" + s + "1000" + s +
                                     "上書きコピーします。\r\n";
    const std::string text = Text();
    EXPECT_NE(text.find("\r\nファイル名" + s + "比較結果" + s), std::string::npos);
    EXPECT_NE(text.find("\r\n" + expected_row), std::string::npos) << text;
  }
}

TEST_F(CsvExportTest, FieldsQuotedOnlyWhereReadersNeedIt) {
  struct Case {
    std::string separator_value;
    std::string path;
    std::string field;
  };
  const Case cases[] = {
      {",", "a,b.txt", "\"a,b.txt\""},
      {",", "say \"hi\".txt", "\"say \"\"hi\"\".txt\""},
      {",", "two\nlines", "\"two\nlines\""},
      {"\\t", "a,b.txt", "a,b.txt"},
      {"\\t", "tab\there", "\"tab\there\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SetCsv("SEPARATOR", c.separator_value);
    rows_ = {Row(c.path, 1, 2)};
    ASSERT_EQ(Export().status, CsvExportStatus::kWritten);
    EXPECT_EQ(RowLines().substr(0, c.field.size() + 1),
              c.field + CsvSeparator(c.separator_value));
  }

  // A folder line holding the separator stays one field.
  SetCsv("SEPARATOR", ",");
  folders_[1].address = "/mnt/a,b/";
  ASSERT_EQ(Export().status, CsvExportStatus::kWritten);
  EXPECT_NE(Text().find("\r\n\"A : /mnt/a,b/\"\r\n"), std::string::npos);
}

TEST_F(CsvExportTest, FixedWidthLayout) {
  SetCsv("MAXWIDE", "1");
  rows_ = {Row("a.txt", 1234567, 0), Row("/sub/abc.txt", 1000, 5)};
  rows_[1].result_text = "同じ";
  rows_[1].action_text = "何もしません。";
  rows_[1].base_stamp = RowStamp{};  // no time: the column keeps its width
  ASSERT_EQ(Export().status, CsvExportStatus::kWritten);

  // Path 12 wide, result 6, times 14, action 10; the sizes carry commas, so with the comma
  // separator they are quoted and padded inside the quotes.
  const std::string expected_rows =
      "       a.txt,基準が新しい,22/11/07 13:45,\"1,234,567\",21/01/02 03:04,0,"
      "上書きコピーします。\r\n"
      "/sub/abc.txt,    同じ,              ,\"    1,000\",21/01/02 03:04,5,"
      "   何もしません。\r\n";
  EXPECT_EQ(RowLines(), expected_rows);
  // The header is not padded.
  EXPECT_NE(Text().find("\r\n" + std::string(kHeader)), std::string::npos);

  SetCsv("SEPARATOR", "\\t");
  ASSERT_EQ(Export().status, CsvExportStatus::kWritten);
  EXPECT_EQ(RowLines(),
            "       a.txt\t基準が新しい\t22/11/07 13:45\t1,234,567\t21/01/02 03:04\t0\t"
            "上書きコピーします。\r\n"
            "/sub/abc.txt\t    同じ\t              \t    1,000\t21/01/02 03:04\t5\t"
            "   何もしません。\r\n");

  // Only a number of at least 1 switches the layout on.
  for (const std::string value : {"0", "", "wide"}) {
    SetCsv("MAXWIDE", value);
    SetCsv("SEPARATOR", ",");
    ASSERT_EQ(Export().status, CsvExportStatus::kWritten);
    EXPECT_NE(Text().find("\r\na.txt,基準が新しい,"), std::string::npos) << value;
  }
}

TEST_F(CsvExportTest, OrdersAndTheRowsTheyWrite) {
  rows_ = {Row("r0", 0, 0), Row("r1", 0, 0), Row("r2", 0, 0), Row("r3", 0, 0, 'B'),
           Row("r4", 0, 0)};
  auto exported_names = [this] {
    std::vector<std::string> names;
    const std::string text = RowLines();
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t end = text.find("\r\n", pos);
      names.push_back(text.substr(pos, text.find(',', pos) - pos));
      pos = end + 2;
    }
    return names;
  };

  // Order 1: the list's items in item order; an item past the rows is passed over; the row
  // of comparison folder B, which the list no longer has, ends the export.
  list_rows_ = {2, 0, 99, 1, 3, 4};
  EXPECT_EQ(Export(CsvOrder::kShownRows).rows_written, 3u);
  EXPECT_EQ(exported_names(), (std::vector<std::string>{"r2", "r0", "r1"}));

  // Order 0: every row in array order, whatever the list shows.
  folders_.push_back({true, 0, "/mnt/second/"});
  list_rows_ = {4};
  EXPECT_EQ(Export(CsvOrder::kAllRows).rows_written, 5u);
  EXPECT_EQ(exported_names(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
}

TEST_F(CsvExportTest, NothingToWriteLeavesTheFileAlone) {
  std::error_code ec;
  ASSERT_TRUE(fs::WriteFileAtomically(Out(), "older", ec));
  const std::vector<CResultRow> rows = rows_;
  rows_.clear();
  EXPECT_EQ(Export().status, CsvExportStatus::kNothingToWrite);
  rows_ = rows;
  folders_.clear();
  EXPECT_EQ(Export().status, CsvExportStatus::kNothingToWrite);
  EXPECT_EQ(Slurp(Out()), "older");
  EXPECT_TRUE(front_end_.questions.empty());
}

TEST_F(CsvExportTest, NameOutsideCp932IsWrittenAsUtf8WithBom) {
  rows_.push_back(Row("/한국어/𠮷野家.txt", 3, 4));
  ASSERT_EQ(Export().status, CsvExportStatus::kWritten);
  const std::string bytes = Slurp(Out());
  ASSERT_EQ(bytes.substr(0, kBom.size()), kBom);
  EXPECT_NE(bytes.find("\r\n/한국어/𠮷野家.txt,基準が新しい,"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nmemo.txt,"), std::string::npos);
}

// Sets the stop flag once the progress bar reaches a position.
class StoppingFrontEnd : public test::RecordingFrontEnd {
 public:
  StoppingFrontEnd(std::atomic<int>& stop, int at) : stop_(stop), at_(at) {}
  void SetProgress(int position) override {
    RecordingFrontEnd::SetProgress(position);
    if (position >= at_) stop_ = 1;
  }

 private:
  std::atomic<int>& stop_;
  int at_;
};

TEST_F(CsvExportTest, StopKeepsTheLinesWrittenAndProgressCountsRows) {
  rows_.assign(10, Row("same", 1, 1));
  // Range rows + 5: each row moves the bar by 100 / 15.
  ASSERT_EQ(Export().rows_written, 10u);
  EXPECT_EQ(front_end_.progress.front(), 0);
  EXPECT_EQ(front_end_.progress.back(), 10 * 100 / 15);

  StoppingFrontEnd stopping(stop_, 13);  // reached after the second row
  const CsvExportView view{.folders = folders_, .rows = rows_, .list_rows = {},
                           .front_end = &stopping,
                           .stop = &stop_};
  const CsvExportOutcome stopped = ExportCsv(view, CsvOrder::kAllRows, Out(), ini_);
  EXPECT_EQ(stopped.status, CsvExportStatus::kWritten);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.rows_written, 2u);
  EXPECT_EQ(RowLines(),
            "same,基準が新しい,22/11/07 13:45,1,21/01/02 03:04,1,上書きコピーします。\r\n"
            "same,基準が新しい,22/11/07 13:45,1,21/01/02 03:04,1,上書きコピーします。\r\n");

  // A flag left set by a stopped run does not cut the export short.
  stop_ = 1;
  EXPECT_EQ(Export().rows_written, 10u);
}

TEST_F(CsvExportTest, UnwritableFileIsReportedAndTheOldOneKept) {
  // A folder in the file's place: the rename over it fails.
  stdfs::create_directory(Out());
  const CsvExportOutcome outcome = Export();
  EXPECT_EQ(outcome.status, CsvExportStatus::kWriteFailed);
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(front_end_.QuestionTexts(), std::vector<std::string>{"Free another open soft:"});
  // Nothing is left beside it: no temporary file, the folder untouched.
  EXPECT_TRUE(stdfs::is_empty(Out()));
  EXPECT_EQ(std::distance(stdfs::directory_iterator(scratch_.Path()), {}), 1);
}

}  // namespace
}  // namespace kovalt
