#include "cli/table_printer.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "cli/display_width.h"
#include "core/syncset/result_sort.h"
#include "core/syncset/row_display.h"

namespace kovalt::cli {
namespace {

constexpr std::array<const char*, 7> kHeaders = {
    "ファイル名", "比較結果", "基準ﾀｲﾑｽﾀﾝﾌﾟ", "サイズ", "比較ﾀｲﾑｽﾀﾝﾌﾟ", "サイズ", "処理内容"};
// Rows are measured and written in blocks, two at a time on two threads; the text of a block
// is written as soon as it and the blocks before it are made.
constexpr std::size_t kBlockRows = 8192;

// The width a cell's text is shown with: control characters count as the '?' shown for them,
// so every ASCII byte is one column.
std::size_t ShownWidth(std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
    return text.size();
  }
  std::size_t controls = 0;
  for (const char ch : text) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ++controls;
  }
  return DisplayWidth(text) + controls;
}

// Hashes and compares std::string keys by their text, so a lookup makes no string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// Makes and measures the cells of rows. Each thread that writes part of the table has its own.
class Table {
 public:
  Table(const std::vector<CResultRow>& rows, bool sizes, std::int32_t size_mode)
      : rows_(rows), size_mode_(size_mode) {
    for (int position = 0; position < ColumnCount(sizes); ++position) {
      columns_.push_back(*ColumnAt(position, sizes));
    }
    widths_.assign(columns_.size(), 0);
  }

  // Widens the columns to the header's cells.
  void MeasureHeader() {
    Fill(std::nullopt);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      widths_[c] = std::max(widths_[c], ShownWidth(cells_[c]));
    }
  }

  // Widens the columns to a row's cells; returns the width of its name.
  std::uint32_t MeasureRow(std::size_t row) {
    std::size_t name_width = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const std::size_t width = CellWidth(rows_[row], c);
      if (c == 0) name_width = width;
      widths_[c] = std::max(widths_[c], width);
    }
    return static_cast<std::uint32_t>(name_width);
  }

  // Takes the wider of each column of this table and of other.
  void Widen(const Table& other) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      widths_[c] = std::max(widths_[c], other.widths_[c]);
    }
  }

  void AppendHeader(std::string& out) {
    Fill(std::nullopt);
    Append(std::nullopt, ShownWidth(cells_[0]), out);
  }

  // Appends the line of a row whose name is name_width wide.
  void AppendRow(std::size_t row, std::size_t name_width, std::string& out) {
    Fill(row);
    Append(row, name_width, out);
  }

 private:
  // Makes the cells of a row (nullopt: the header) into cells_.
  void Fill(std::optional<std::size_t> row) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      std::string& cell = cells_[c];
      cell.clear();  // the buffers are reused from row to row
      if (!row) {
        cell = kHeaders[static_cast<std::size_t>(columns_[c])];
        continue;
      }
      AppendCellText(cell, rows_[*row], columns_[c], size_mode_);
      for (char& ch : cell) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
      }
    }
  }

  // Appends the filled cells as one line.
  void Append(std::optional<std::size_t> row, std::size_t name_width, std::string& out) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const bool right = columns_[c] == ResultColumn::kBaseSize ||
                         columns_[c] == ResultColumn::kCompSize;
      const std::size_t width = c == 0 ? name_width
                                : row ? CellWidth(rows_[*row], c)
                                      : ShownWidth(cells_[c]);
      const std::size_t gap = widths_[c] - std::min(widths_[c], width);
      if (right) out.append(gap, ' ');
      out += cells_[c];
      if (c + 1 == columns_.size()) break;
      if (!right) out.append(gap, ' ');
      out += "  ";
    }
    out += '\n';
  }

  // Returns the width of a row's cell in column c, from the row's fields without making the
  // cell. The result and action texts come from a few dozen sentences, so their widths are
  // looked up.
  std::size_t CellWidth(const CResultRow& row, std::size_t c) {
    switch (columns_[c]) {
      case ResultColumn::kName:
        path_.clear();
        row.relative_path.AppendTo(path_);
        return ShownWidth(path_);
      case ResultColumn::kResult: return SentenceWidth(row.result_text, last_result_);
      case ResultColumn::kAction: return SentenceWidth(row.action_text, last_action_);
      case ResultColumn::kBaseTime: return 3 + ShownWidth(row.base_stamp.Text());  // "基-"
      case ResultColumn::kCompTime:
        return ShownWidth(std::string_view(&row.folder_letter, 1)) + 1 +
               ShownWidth(row.comp_stamp.Text());
      case ResultColumn::kBaseSize: return FormatSizeText(row.base_size, size_mode_).size();
      case ResultColumn::kCompSize: return FormatSizeText(row.comp_size, size_mode_).size();
    }
    return 0;
  }

  // Neighbouring rows mostly carry the same sentences: each column keeps its last one.
  struct LastSentence {
    std::string text;
    std::size_t width = 0;
  };
  std::size_t SentenceWidth(std::string_view text, LastSentence& last) {
    if (text != last.text) {
      last.text = text;
      last.width = LookUpSentenceWidth(text);
    }
    return last.width;
  }

  std::size_t LookUpSentenceWidth(std::string_view text) {
    if (const auto it = text_widths_.find(text); it != text_widths_.end()) return it->second;
    return text_widths_.emplace(std::string(text), ShownWidth(text)).first->second;
  }

  const std::vector<CResultRow>& rows_;
  std::int32_t size_mode_;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> text_widths_;
  LastSentence last_result_;
  LastSentence last_action_;
  std::vector<ResultColumn> columns_;
  std::vector<std::size_t> widths_;
  std::array<std::string, 7> cells_;
  std::string path_;  // a row's path while its width is measured
};

// Runs work(0) on the calling thread and work(1) on another at once (both here when no thread
// can be had).
template <typename Work>
void OnTwoThreads(Work&& work) {
  std::thread helper;
  try {
    helper = std::thread([&work] { work(1); });
  } catch (const std::system_error&) {
    work(0);
    work(1);
    return;
  }
  work(0);
  helper.join();
}

}  // namespace

void WriteResultTable(std::ostream& out, const std::vector<CResultRow>& rows,
                      std::span<const std::size_t> shown, bool sizes, std::int32_t size_mode) {
  const std::size_t count = shown.size();
  std::array<Table, 2> tables{Table(rows, sizes, size_mode), Table(rows, sizes, size_mode)};
  const bool two_threads = count >= 2 * kBlockRows && std::thread::hardware_concurrency() > 1;

  // Measure: the widest cell of every column, and each name's width for the second pass.
  std::vector<std::uint32_t> name_widths(count);
  const auto measure = [&](int half) {
    Table& table = tables[static_cast<std::size_t>(half)];
    const std::size_t first = half == 0 ? 0 : count / 2;
    const std::size_t last = half == 0 ? count / 2 : count;
    for (std::size_t i = first; i < last; ++i) {
      if (shown[i] < rows.size()) name_widths[i] = table.MeasureRow(shown[i]);
    }
  };
  tables[0].MeasureHeader();
  if (two_threads) {
    OnTwoThreads(measure);
  } else {
    measure(0);
    measure(1);
  }
  tables[0].Widen(tables[1]);
  tables[1].Widen(tables[0]);

  // Write: blocks of rows made into text, two at a time on two threads, written in order.
  const auto make_block = [&](std::size_t table, std::size_t block, std::string& text) {
    text.clear();
    const std::size_t first = block * kBlockRows;
    const std::size_t last = std::min(count, first + kBlockRows);
    for (std::size_t i = first; i < last; ++i) {
      if (shown[i] < rows.size()) tables[table].AppendRow(shown[i], name_widths[i], text);
    }
  };
  std::array<std::string, 2> texts;
  tables[0].AppendHeader(texts[0]);
  out.write(texts[0].data(), static_cast<std::streamsize>(texts[0].size()));
  const std::size_t blocks = (count + kBlockRows - 1) / kBlockRows;
  for (std::size_t block = 0; block < blocks; block += 2) {
    const bool pair = block + 1 < blocks;
    const auto make = [&](int k) {
      const auto index = static_cast<std::size_t>(k);
      if (k == 0 || pair) make_block(index, block + index, texts[index]);
    };
    if (pair && two_threads) {
      OnTwoThreads(make);
    } else {
      make(0);
      make(1);
    }
    for (std::size_t k = 0; k < (pair ? 2u : 1u); ++k) {
      out.write(texts[k].data(), static_cast<std::streamsize>(texts[k].size()));
    }
  }
}

std::string StatusLines(std::size_t shown_count) {
  return std::to_string(shown_count) + " File(s)\nProcess end\n";
}

}  // namespace kovalt::cli
