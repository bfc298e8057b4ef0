// The result table of a list long enough to be measured and written on two threads: every row
// in list order, every column starting in one terminal column.
#include "cli/table_printer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/display_width.h"

namespace kovalt {
namespace {

TEST(TablePrinterTest, LongListsKeepOrderAndColumns) {
  std::vector<CResultRow> rows(40000);
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    CResultRow& row = rows[i];
    // Names of different widths (kanji are two columns wide), one with a control character.
    row.relative_path = "/d" + std::to_string(i % 97) + "/" +
                        std::string(i % 13, i % 2 == 0 ? 'x' : '\t') +
                        (i % 5 == 0 ? "報告書" : "") + std::to_string(i);
    row.result_text = i % 3 == 0 ? "更新対象です。" : "同じタイムスタンプでした。";
    row.action_text = i % 3 == 0 ? "上書きコピーします。" : "何もしません。";
    row.base_stamp.SetText("24/01/02,03:04");
    row.comp_stamp.SetText("24/01/02,03:04");
    row.folder_letter = 'A';
    row.base_size = i * 1000;
    row.comp_size = i;
    if (i % 11 != 0) shown.push_back(rows.size() - 1 - i);  // not in row order, some left out
  }
  std::ostringstream out;
  cli::WriteResultTable(out, rows, shown, true, 2);
  std::istringstream in(out.str());
  std::string line;
  std::getline(in, line);
  const std::size_t time_column = cli::DisplayWidth(line.substr(0, line.find("基準")));
  const std::size_t action_column = cli::DisplayWidth(line.substr(0, line.find("処理内容")));
  std::size_t n = 0;
  while (std::getline(in, line)) {
    ASSERT_LT(n, shown.size());
    const std::string name = rows[shown[n]].relative_path.String();
    std::string shown_name = name;
    for (char& ch : shown_name) {
      if (ch == '\t') ch = '?';
    }
    ASSERT_EQ(line.rfind(shown_name, 0), 0u) << n << ": " << line;
    ASSERT_EQ(cli::DisplayWidth(line.substr(0, line.find("基-"))), time_column) << line;
    const std::size_t action_at = line.find(rows[shown[n]].action_text.View());
    ASSERT_EQ(cli::DisplayWidth(line.substr(0, action_at)), action_column) << line;
    ++n;
  }
  EXPECT_EQ(n, shown.size());
}

}  // namespace
}  // namespace kovalt
