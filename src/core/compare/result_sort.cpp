#include "core/compare/result_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>

#include "core/compare/gather.h"
#include "core/syncset/sync_set.h"
#include "platform/text/case_fold.h"

namespace kovalt {
namespace {

// A stamp as the byte string "YYYY/MM/DD,hh:mm", zero-padded to a fixed width so that two
// keys compare with one memcmp.
using StampKey = std::array<char, 19>;

StampKey MakeStampKey(const RowStamp& stamp) {
  StampKey key{};
  std::memcpy(key.data(), stamp.century.data(), stamp.century.size());
  const std::string_view text = stamp.Text();
  std::memcpy(key.data() + stamp.century.size(), text.data(), text.size());
  return key;
}

int CompareStamps(const StampKey& a, const StampKey& b) {
  return std::memcmp(a.data(), b.data(), a.size());
}

// UTF-8 lead bytes reordered so that bytewise order equals UTF-16 code unit order: characters
// above U+FFFF (surrogate pairs in UTF-16) sort before U+E000 to U+FFFF.
unsigned Utf16Rank(unsigned char byte) {
  if (byte == 0xEE || byte == 0xEF) return byte + 0x10u;
  if (byte >= 0xF0) return byte - 0x02u;
  return byte;
}

// Compares two UTF-8 texts by the UTF-16 code units of their characters.
int CompareUtf16Order(std::string_view a, std::string_view b) {
  const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (pa == a.end() || pb == b.end()) {
    return (pa == a.end() ? 0 : 1) - (pb == b.end() ? 0 : 1);
  }
  const unsigned ra = Utf16Rank(static_cast<unsigned char>(*pa));
  const unsigned rb = Utf16Rank(static_cast<unsigned char>(*pb));
  return ra < rb ? -1 : 1;
}

int CompareBytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return (c > 0) - (c < 0);
}

// The keys of one row for one mode, computed once per sort.
struct SortKey {
  std::string folded_path;  // modes 0 and 1
  std::size_t name_offset = 0;  // start of the name part within folded_path (mode 0)
  std::string_view text;    // path, action or result text (modes 2 to 7)
  std::string_view path;
  StampKey first_stamp{};
  StampKey second_stamp{};
  std::uint64_t size = 0;
};

SortKey MakeKey(const CResultRow& row, int mode) {
  SortKey key;
  switch (mode) {
    case kSortFileName:
    case kSortPath:
      key.folded_path = text::FoldCase(row.relative_path);
      // The name part is the text after the last separator of a path that begins with one;
      // a path without a leading separator is its own name.
      if (!key.folded_path.empty() && key.folded_path.front() == kPathSeparator) {
        key.name_offset = key.folded_path.rfind(kPathSeparator) + 1;
      }
      key.first_stamp = MakeStampKey(row.base_stamp);
      break;
    case kSortBaseTime:
      key.first_stamp = MakeStampKey(row.base_stamp);
      key.second_stamp = MakeStampKey(row.comp_stamp);
      break;
    case kSortCompTime:
      key.first_stamp = MakeStampKey(row.comp_stamp);
      key.second_stamp = MakeStampKey(row.base_stamp);
      break;
    case kSortAction: key.text = row.action_text; break;
    case kSortResult: key.text = row.result_text; break;
    case kSortBaseSize: key.size = row.base_size; break;
    case kSortCompSize: key.size = row.comp_size; break;
    default: break;
  }
  key.path = row.relative_path;
  return key;
}

// Returns <0, 0 or >0 as a sorts before, with or after b in the first direction.
int CompareKeys(const SortKey& a, const SortKey& b, int mode) {
  int c = 0;
  switch (mode) {
    case kSortFileName:
      c = CompareBytes(std::string_view(a.folded_path).substr(a.name_offset),
                       std::string_view(b.folded_path).substr(b.name_offset));
      if (c == 0) c = CompareStamps(a.first_stamp, b.first_stamp);
      if (c == 0) c = CompareBytes(a.folded_path, b.folded_path);
      return c;
    case kSortPath:
      c = CompareBytes(a.folded_path, b.folded_path);
      if (c == 0) c = CompareStamps(a.first_stamp, b.first_stamp);
      return c;
    case kSortBaseTime:
    case kSortCompTime:
      c = CompareStamps(a.first_stamp, b.first_stamp);
      if (c == 0) c = CompareStamps(a.second_stamp, b.second_stamp);
      break;
    case kSortAction:
    case kSortResult: c = CompareUtf16Order(a.text, b.text); break;
    case kSortBaseSize:
    case kSortCompSize:
      // Larger files first.
      c = (a.size < b.size) - (a.size > b.size);
      break;
    default: return 0;
  }
  return c != 0 ? c : CompareUtf16Order(a.path, b.path);
}

}  // namespace

void SortResultRows(std::vector<CResultRow>& rows, int mode, bool second_direction) {
  if (mode < kSortFileName || mode > kSortCompSize || rows.size() < 2) return;
  std::vector<SortKey> keys;
  keys.reserve(rows.size());
  for (const CResultRow& row : rows) keys.push_back(MakeKey(row, mode));

  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = CompareKeys(keys[a], keys[b], mode);
    return second_direction ? c > 0 : c < 0;
  });
  keys.clear();

  std::vector<CResultRow> sorted;
  sorted.reserve(rows.size());
  for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

void SortDocumentRows(CKovaltDoc& doc, int mode, bool second_direction) {
  SortResultRows(doc.rows, mode, second_direction);
  if (!doc.row_index.empty()) RebuildRowIndex(doc);
}

void SortAfterRun(CKovaltDoc& doc, std::int32_t exec_sort, bool& second_direction) {
  if (exec_sort == 0) {
    SortDocumentRows(doc, kSortFileName, second_direction);
  } else if (exec_sort == 1) {
    second_direction = true;
    SortDocumentRows(doc, kSortBaseTime, second_direction);
  }
}

std::optional<ResultColumn> ColumnAt(int position, bool size_columns) {
  static constexpr ResultColumn kFive[] = {ResultColumn::kName, ResultColumn::kResult,
                                           ResultColumn::kBaseTime, ResultColumn::kCompTime,
                                           ResultColumn::kAction};
  static constexpr ResultColumn kSeven[] = {
      ResultColumn::kName,     ResultColumn::kResult,   ResultColumn::kBaseTime,
      ResultColumn::kBaseSize, ResultColumn::kCompTime, ResultColumn::kCompSize,
      ResultColumn::kAction};
  if (position < 0 || position >= ColumnCount(size_columns)) return std::nullopt;
  return size_columns ? kSeven[position] : kFive[position];
}

int ColumnCount(bool size_columns) { return size_columns ? 7 : 5; }

int ColumnSortMode(ResultColumn column, std::int32_t file_name_setting) {
  switch (column) {
    case ResultColumn::kName: return file_name_setting == 1 ? kSortFileName : kSortPath;
    case ResultColumn::kResult: return kSortResult;
    case ResultColumn::kBaseTime: return kSortBaseTime;
    case ResultColumn::kBaseSize: return kSortBaseSize;
    case ResultColumn::kCompTime: return kSortCompTime;
    case ResultColumn::kCompSize: return kSortCompSize;
    case ResultColumn::kAction: return kSortAction;
  }
  return kSortPath;
}

int ResultSortState::Click(int position, bool size_columns, std::int32_t file_name_setting) {
  const std::optional<ResultColumn> column = ColumnAt(position, size_columns);
  if (!column) return -1;
  second_direction = position == sorted_column ? !second_direction : false;
  sorted_column = position;
  return ColumnSortMode(*column, file_name_setting);
}

}  // namespace kovalt
