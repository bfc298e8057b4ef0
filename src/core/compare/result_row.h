// One row of the result list: a classified pair or an entry found for deletion. The record is
// compact in memory (texts of any length); its fixed 876-byte form exists only in settings
// files (stored_row.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/compare/row_text.h"

namespace kovalt {

// Capacities of the stored form, in UTF-16 code units without the terminator.
inline constexpr std::size_t kResultTextUnits = 47;
inline constexpr std::size_t kRelativePathUnits = 325;
inline constexpr std::size_t kActionTextUnits = 23;

// Action code values and outcome bits of a row.
inline constexpr std::uint32_t kActionBit = 1;       // the row's action will be executed
inline constexpr std::uint32_t kCodeSame = 2;
inline constexpr std::uint32_t kCodeMissing = 4;
inline constexpr std::uint32_t kCodeCompNewer = 8;
inline constexpr std::uint32_t kOutcomeDone = 16;
inline constexpr std::uint32_t kOutcomeFailed = 32;
inline constexpr std::uint32_t kOutcomeSkipped = 64;
inline constexpr std::uint32_t kOutcomeBits = kOutcomeDone | kOutcomeFailed | kOutcomeSkipped;

// List kinds: which run made the rows.
inline constexpr std::int32_t kListNone = 0;
inline constexpr std::int32_t kListUpdate = 1;
inline constexpr std::int32_t kListDelete = 2;

// A row's time as shown and sorted: century digits and the text "YY/MM/DD,hh:mm", kept as
// the stored bytes so that a saved list reads back byte for byte.
struct RowStamp {
  std::array<char, 2> century{};
  std::array<char, 17> text{};  // zero-terminated unless a damaged file filled it

  // Returns the text part up to its terminator (at most 17 bytes).
  std::string_view Text() const;
  // Sets the text part, cut to 16 bytes so that a terminator always follows.
  void SetText(std::string_view value);
  // Returns century and text as one string "YYYY/MM/DD,hh:mm", the key the sort compares.
  std::string SortKey() const;

  bool operator==(const RowStamp&) const = default;
};

// Returns the stamp of a time in seconds since 1970 in local time; time 0 gives spaces in
// place of every digit, the separators kept.
RowStamp FormatRowStamp(std::int64_t seconds);

struct CResultRow {
  std::int32_t list_position = -1;  // item in the list control, -1 when not shown
  std::int32_t array_index = 0;     // index in the document's rows when the row was added
  RowText result_text;              // 比較結果 (UTF-8)
  std::string relative_path;        // "name" at the root, "/sub/name" deeper
  RowStamp base_stamp;
  std::uint8_t folder_flag = 0;     // 1 for a folder row
  std::uint64_t base_size = 0;
  char folder_letter = 0;           // comparison folder index + 64
  std::uint16_t base_kind = 0;
  std::uint16_t comp_kind = 0;
  RowStamp comp_stamp;
  RowText action_text;              // 処理内容 (UTF-8)
  std::uint32_t action_code = 0;
  std::uint64_t comp_size = 0;
  std::int64_t base_time = 0;       // seconds since 1970; not part of the stored form

  bool operator==(const CResultRow&) const = default;
};

}  // namespace kovalt
