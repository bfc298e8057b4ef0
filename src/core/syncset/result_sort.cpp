#include "core/syncset/result_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/rows/gather.h"
#include "core/syncset/sync_set.h"
#include "platform/text/case_fold.h"

namespace kovalt {
namespace {

// Every mode's keys are encoded into one byte string per row whose bytewise order is the
// order of the keys; a sort then compares an 8-byte prefix and, rarely, the rest, with no
// text work per comparison.
class KeyWriter {
 public:
  explicit KeyWriter(std::string& arena) : arena_(arena) {}

  // A text key ends with a zero byte, which sorts below every byte of a text, so that a text
  // that is the beginning of another sorts first.
  void Text(std::string_view text) {
    arena_.append(text);
    arena_.push_back('\0');
  }
  // A text compared by UTF-16 code units: lead bytes are remapped so that characters above
  // U+FFFF (surrogate pairs) sort before U+E000 to U+FFFF.
  void Utf16Text(std::string_view text) {
    const std::size_t start = arena_.size();
    arena_.append(text);
    for (std::size_t i = start; i < arena_.size(); ++i) {
      const auto byte = static_cast<unsigned char>(arena_[i]);
      if (byte == 0xEE || byte == 0xEF) {
        arena_[i] = static_cast<char>(byte + 0x10u);
      } else if (byte >= 0xF0) {
        arena_[i] = static_cast<char>(byte - 0x02u);
      }
    }
    arena_.push_back('\0');
  }
  // A stamp as the fixed-width byte string "YYYY/MM/DD,hh:mm", zero-padded.
  void Stamp(const RowStamp& stamp) {
    // The text part's bytes after its terminator count as zeros.
    RowStamp::Bytes key = stamp.AllBytes();
    const auto end = std::find(key.begin() + RowStamp::kCenturyBytes, key.end(), '\0');
    std::fill(end, key.end(), '\0');
    arena_.append(key.data(), key.size());
  }
  // A size, larger first.
  void SizeDescending(std::uint64_t size) {
    const std::uint64_t inverted = ~size;
    for (int shift = 56; shift >= 0; shift -= 8) {
      arena_.push_back(static_cast<char>((inverted >> shift) & 0xFF));
    }
  }

 private:
  std::string& arena_;
};

void WriteKey(const CResultRow& row, int mode, KeyWriter& key) {
  switch (mode) {
    case kSortFileName: {
      const std::string folded = text::FoldCase(row.relative_path.String());
      // The name part follows the last separator of a path that begins with one; a path
      // without a leading separator is its own name.
      std::size_t name = 0;
      if (!folded.empty() && folded.front() == kPathSeparator) {
        name = folded.rfind(kPathSeparator) + 1;
      }
      key.Text(std::string_view(folded).substr(name));
      key.Stamp(row.base_stamp);
      key.Text(folded);
      return;
    }
    case kSortPath:
      key.Text(text::FoldCase(row.relative_path.String()));
      key.Stamp(row.base_stamp);
      return;
    case kSortBaseTime:
      key.Stamp(row.base_stamp);
      key.Stamp(row.comp_stamp);
      break;
    case kSortCompTime:
      key.Stamp(row.comp_stamp);
      key.Stamp(row.base_stamp);
      break;
    case kSortAction: key.Utf16Text(row.action_text); break;
    case kSortResult: key.Utf16Text(row.result_text); break;
    case kSortBaseSize: key.SizeDescending(row.base_size); break;
    case kSortCompSize: key.SizeDescending(row.comp_size); break;
    default: break;
  }
  key.Utf16Text(row.relative_path.String());
}

struct SortEntry {
  std::uint64_t high;  // 16 key bytes after the part every key shares, big-endian
  std::uint64_t low;
  std::size_t offset;
  std::size_t length;
  std::size_t index;  // the row's present position: the last key
};

std::uint64_t BigEndianAt(std::string_view key, std::size_t from) {
  std::uint64_t value = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
    value = (value << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
  return value;
}

}  // namespace

void SortResultRows(std::vector<CResultRow>& rows, int mode, bool second_direction) {
  if (mode < kSortFileName || mode > kSortCompSize || rows.size() < 2) return;
  std::string arena;
  arena.reserve(rows.size() * 48);
  std::vector<SortEntry> entries;
  entries.reserve(rows.size());
  KeyWriter writer(arena);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t offset = arena.size();
    WriteKey(rows[i], mode, writer);
    entries.push_back({0, 0, offset, arena.size() - offset, i});
  }
  // Keys often begin alike (a common folder, the same century): the cached bytes start after
  // the part all keys share, so that most comparisons end on them.
  const std::string_view keys = arena;
  const std::string_view first_key = keys.substr(entries[0].offset, entries[0].length);
  std::size_t shared = first_key.size();
  for (const SortEntry& entry : entries) {
    const std::string_view key = keys.substr(entry.offset, entry.length);
    shared = std::min(shared, key.size());
    shared = static_cast<std::size_t>(
        std::mismatch(first_key.begin(), first_key.begin() + static_cast<std::ptrdiff_t>(shared),
                      key.begin())
            .first -
        first_key.begin());
  }
  for (SortEntry& entry : entries) {
    const std::string_view key = keys.substr(entry.offset, entry.length);
    entry.high = BigEndianAt(key, shared);
    entry.low = BigEndianAt(key, shared + 8);
  }

  // The second direction turns the keys around; equal keys keep their present order.
  std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
    int c = 0;
    if (a.high != b.high) {
      c = a.high < b.high ? -1 : 1;
    } else if (a.low != b.low) {
      c = a.low < b.low ? -1 : 1;
    } else {
      c = keys.substr(a.offset, a.length).compare(keys.substr(b.offset, b.length));
    }
    if (c == 0) return a.index < b.index;
    return second_direction ? c > 0 : c < 0;
  });
  arena = std::string();

  // Moves the rows into their places along the permutation's cycles, in place: a second
  // array of a million rows would cost more than the sort.
  for (std::size_t start = 0; start < entries.size(); ++start) {
    if (entries[start].index == start) continue;
    CResultRow carried = std::move(rows[start]);
    std::size_t place = start;
    for (;;) {
      const std::size_t from = std::exchange(entries[place].index, place);
      if (from == start) {
        rows[place] = std::move(carried);
        break;
      }
      rows[place] = std::move(rows[from]);
      place = from;
    }
  }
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
