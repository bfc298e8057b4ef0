#include "cli/table_printer.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "cli/display_width.h"
#include "core/compare/result_sort.h"
#include "core/compare/row_display.h"

namespace kovalt::cli {
namespace {

constexpr std::array<const char*, 7> kHeaders = {
    "ファイル名", "比較結果", "基準ﾀｲﾑｽﾀﾝﾌﾟ", "サイズ", "比較ﾀｲﾑｽﾀﾝﾌﾟ", "サイズ", "処理内容"};
constexpr std::size_t kFlushBytes = 1 << 16;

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

class Table {
 public:
  Table(const std::vector<CResultRow>& rows, bool sizes, std::int32_t size_mode)
      : rows_(rows), size_mode_(size_mode) {
    for (int position = 0; position < ColumnCount(sizes); ++position) {
      columns_.push_back(*ColumnAt(position, sizes));
    }
    widths_.assign(columns_.size(), 0);
  }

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

  void Measure(std::optional<std::size_t> row) {
    if (!row) Fill(row);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const std::size_t width = row ? CellWidth(rows_[*row], c) : ShownWidth(cells_[c]);
      if (c == 0) name_widths_.push_back(static_cast<std::uint32_t>(width));
      widths_[c] = std::max(widths_[c], width);
    }
  }

  // Appends the line of the next row measured (nullopt: the header, measured first).
  void Append(std::optional<std::size_t> row, std::string& out) {
    Fill(row);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const bool right = columns_[c] == ResultColumn::kBaseSize ||
                         columns_[c] == ResultColumn::kCompSize;
      const std::size_t width = c == 0 ? name_widths_[next_name_++]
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

 private:
  // Returns the width of a row's cell in column c, from the row's fields without making the
  // cell. Names are measured once and kept; the result and action texts come from a few dozen
  // sentences, so their widths are looked up.
  std::size_t CellWidth(const CResultRow& row, std::size_t c) {
    switch (columns_[c]) {
      case ResultColumn::kName: return ShownWidth(row.relative_path);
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
  std::vector<std::uint32_t> name_widths_;
  std::size_t next_name_ = 0;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> text_widths_;
  LastSentence last_result_;
  LastSentence last_action_;
  std::vector<ResultColumn> columns_;
  std::vector<std::size_t> widths_;
  std::array<std::string, 7> cells_;
};

}  // namespace

void WriteResultTable(std::ostream& out, const std::vector<CResultRow>& rows,
                      std::span<const std::size_t> shown, bool sizes, std::int32_t size_mode) {
  Table table(rows, sizes, size_mode);
  table.Measure(std::nullopt);
  for (const std::size_t index : shown) {
    if (index < rows.size()) table.Measure(index);
  }
  std::string buffer;
  table.Append(std::nullopt, buffer);
  for (const std::size_t index : shown) {
    if (index >= rows.size()) continue;
    table.Append(index, buffer);
    if (buffer.size() >= kFlushBytes) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    }
  }
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

std::string StatusLines(std::size_t shown_count) {
  return std::to_string(shown_count) + " File(s)\nProcess end\n";
}

}  // namespace kovalt::cli
