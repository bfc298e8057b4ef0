/*
 * Produces what a result row shows: size texts, an image index from its action code, and the text
 * of each column, either appended to a caller's string or returned.
 */
#include "core/syncset/row_display.h"

#include <string_view>

namespace kovalt {
namespace {

std::string WithCommas(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  text.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: 1234567 gives
    // "1,234,567".
    if (i != 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

}  // namespace

std::string FormatSizeText(std::uint64_t size, std::int32_t size_mode) {
  // Other modes give bare digits without commas. Modes 1 and 2 show kilobytes, and mode 2 adds the
  // exact size: 1536 gives "1.51KB(1,536)".
  if (size_mode != 1 && size_mode != 2) return std::to_string(size);
  if (size < 1024) return WithCommas(size);
  std::string text = WithCommas(size / 1024);
  // The digits shown after the point are the first two of the remainder in bytes (512 of
  // 1536 shows as ".51"), as the list has always written them.
  if (const std::uint64_t remainder = size % 1024; remainder != 0) {
    text.push_back('.');
    // Only the remainder's leading digits count, so 2053 bytes (remainder 5) shows "2.5KB".
    text.append(std::to_string(remainder).substr(0, 2));
  }
  text.append("KB");
  if (size_mode == 2) text.append("(").append(WithCommas(size)).append(")");
  return text;
}

int RowImageIndex(std::uint32_t action_code) {
  if ((action_code & kOutcomeFailed) != 0) return 3;
  // Order matters: a failure wins over every other bit, and exactly missing plus action is tested
  // before the action bit alone.
  if (action_code == (kCodeMissing | kActionBit)) return 5;
  if ((action_code & kActionBit) != 0) return 1;
  if ((action_code & kCodeSame) != 0) return 0;
  if ((action_code & kCodeCompNewer) != 0) return 2;
  return 8;
}

void AppendCellText(std::string& out, const CResultRow& row, ResultColumn column,
                    std::int32_t size_mode) {
  switch (column) {
    case ResultColumn::kName: row.relative_path.AppendTo(out); return;
    case ResultColumn::kResult: out += row.result_text; return;
    case ResultColumn::kBaseTime: out.append("基-").append(row.base_stamp.Text()); return;
    case ResultColumn::kBaseSize: out += FormatSizeText(row.base_size, size_mode); return;
    case ResultColumn::kCompTime:
      // The comparison time is prefixed with the row's folder letter and "-".
      out.append(1, row.folder_letter).append("-").append(row.comp_stamp.Text());
      return;
    case ResultColumn::kCompSize: out += FormatSizeText(row.comp_size, size_mode); return;
    case ResultColumn::kAction: out += row.action_text; return;
  }
}

std::string CellText(const CResultRow& row, ResultColumn column, std::int32_t size_mode) {
  std::string text;
  AppendCellText(text, row, column, size_mode);
  return text;
}

}  // namespace kovalt
