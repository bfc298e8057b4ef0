// One row of the result list: a classified pair or an entry found for deletion. The record is
// compact in memory (texts of any length); its fixed 876-byte form exists only in settings
// files (stored_row.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/rows/row_path.h"
#include "core/rows/row_text.h"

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
// the stored bytes so that a saved list reads back byte for byte. A stamp of that shape (or
// with spaces for digits) is packed into the object's eight bytes as fourteen digit codes; any
// other bytes, as a damaged file may hold, are kept in a copy of their own.
class RowStamp {
 public:
  static constexpr std::size_t kCenturyBytes = 2;
  static constexpr std::size_t kTextBytes = 17;  // zero-terminated unless a damaged file filled it
  using Bytes = std::array<char, kCenturyBytes + kTextBytes>;  // century, then text

  RowStamp() = default;  // every byte zero
  explicit RowStamp(const Bytes& bytes) { Store(bytes); }
  RowStamp(const RowStamp& other) { Store(other.AllBytes()); }
  RowStamp(RowStamp&& other) noexcept : word_(other.word_) { other.word_ = 0; }
  RowStamp& operator=(const RowStamp& other) {
    if (this != &other) Store(other.AllBytes());
    return *this;
  }
  RowStamp& operator=(RowStamp&& other) noexcept {
    if (this != &other) {
      Release();
      word_ = other.word_;
      other.word_ = 0;
    }
    return *this;
  }
  ~RowStamp() { Release(); }

  Bytes AllBytes() const;
  std::array<char, kCenturyBytes> Century() const;
  // Returns the text part up to its terminator (at most 17 bytes).
  std::string Text() const;
  // Sets the text part, cut to 16 bytes so that a terminator always follows.
  void SetText(std::string_view value);
  void SetCentury(char high, char low);
  // Returns century and text as one string "YYYY/MM/DD,hh:mm", the key the sort compares.
  std::string SortKey() const;

  friend bool operator==(const RowStamp& a, const RowStamp& b) {
    return a.word_ == b.word_ || a.AllBytes() == b.AllBytes();
  }

 private:
  static constexpr std::uint64_t kPackedBit = 1;

  void Store(const Bytes& bytes);
  void Release();

  // 0: every byte zero; low bit set: the packed digit codes; else the address of a copy.
  std::uint64_t word_ = 0;
};

// Returns the stamp of no time: spaces in place of every digit, the separators kept.
RowStamp BlankStamp();

// Returns the stamp of a time in seconds since 1970 in local time; time 0 gives spaces in
// place of every digit, the separators kept.
RowStamp FormatRowStamp(std::int64_t seconds);

// Seconds since 1970 in six bytes, enough for 4.4 million years either way (times beyond are
// held at the limit): it fits in the padding of a row.
class PackedSeconds {
 public:
  PackedSeconds() = default;
  PackedSeconds(std::int64_t seconds) { Set(seconds); }  // NOLINT: stands for the number
  PackedSeconds& operator=(std::int64_t seconds) {
    Set(seconds);
    return *this;
  }
  operator std::int64_t() const {  // NOLINT: read as the number everywhere
    std::uint64_t value = 0;
    for (std::size_t i = bytes_.size(); i-- > 0;) value = (value << 8) | bytes_[i];
    // Sign-extend from 48 bits.
    return static_cast<std::int64_t>(value << 16) >> 16;
  }

 private:
  static constexpr std::int64_t kLimit = (std::int64_t{1} << 47) - 1;
  void Set(std::int64_t seconds) {
    const auto value = static_cast<std::uint64_t>(std::clamp(seconds, -kLimit - 1, kLimit));
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      bytes_[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }
  std::array<std::uint8_t, 6> bytes_{};
};

struct CResultRow {
  std::int32_t list_position = -1;  // item in the list control, -1 when not shown
  std::int32_t array_index = 0;     // index in the document's rows when the row was added
  RowText result_text;              // 比較結果 (UTF-8)
  RowPath relative_path;            // "name" at the root, "/sub/name" deeper
  RowStamp base_stamp;
  RowStamp comp_stamp;
  RowText action_text;              // 処理内容 (UTF-8)
  std::uint64_t base_size = 0;
  std::uint64_t comp_size = 0;
  std::uint32_t action_code = 0;
  std::uint16_t base_kind = 0;
  std::uint16_t comp_kind = 0;
  std::uint8_t folder_flag = 0;     // 1 for a folder row
  char folder_letter = 0;           // comparison folder index + 64
  // Seconds since 1970 of the two sides as the run read them (0: not known, as in a row loaded
  // from a settings file); not part of the stored form. A list-driven run checks them before
  // it acts on the row.
  PackedSeconds base_time;
  PackedSeconds comp_time;

  bool operator==(const CResultRow&) const = default;
};
// A list may hold millions of rows: keep the record small.
static_assert(sizeof(CResultRow) <= 88);


}  // namespace kovalt
