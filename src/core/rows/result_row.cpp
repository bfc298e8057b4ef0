/*
 * Keeps a row's time stamp (century and text bytes) in one 64-bit word, and formats times into
 * that shape. Store tries Pack first, which turns a well-formed stamp into twelve four-bit codes
 * above a set low bit. Any other non-zero bytes go to a heap copy whose address fills the word.
 * Every setter reads all bytes through AllBytes, changes some and stores them again.
 */
#include "core/rows/result_row.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kovalt {

namespace {

// The packed shape: century and text "XX/XX/XX,XX:XX" and three zero bytes, where every X and
// both century bytes are a digit or a space. Each of those twelve bytes takes four bits: 0 to
// 9 for a digit, 10 for a space.
constexpr std::array<std::size_t, 12> kCodeAt = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15};
constexpr std::array<std::pair<std::size_t, char>, 7> kFixedAt = {
    {{4, '/'}, {7, '/'}, {10, ','}, {13, ':'}, {16, '\0'}, {17, '\0'}, {18, '\0'}}};
constexpr unsigned kSpaceCode = 10;
constexpr unsigned kFirstCodeBit = 4;

// Returns the packed word for bytes of the packed shape, or 0.
std::uint64_t Pack(const RowStamp::Bytes& bytes) {
  for (const auto& [at, byte] : kFixedAt) {
    if (bytes[at] != byte) return 0;
  }
  // Starting at 1 sets the packed bit, so a packed word is never 0, and Release and AllBytes tell
  // it from a copy's address by that low bit. Example: "2024/05/06,07:08" puts code 2 at bits 4 to
  // 7, 0 at bits 8 to 11, 2 at bits 12 to 15 and 4 at bits 16 to 19.
  std::uint64_t word = 1;
  for (std::size_t i = 0; i < kCodeAt.size(); ++i) {
    const char byte = bytes[kCodeAt[i]];
    unsigned code = 0;
    if (byte >= '0' && byte <= '9') {
      code = static_cast<unsigned>(byte - '0');
    } else if (byte == ' ') {
      code = kSpaceCode;
    } else {
      return 0;
    }
    word |= std::uint64_t{code} << (kFirstCodeBit + 4 * i);
  }
  return word;
}

RowStamp::Bytes Unpack(std::uint64_t word) {
  RowStamp::Bytes bytes{};
  for (const auto& [at, byte] : kFixedAt) bytes[at] = byte;
  for (std::size_t i = 0; i < kCodeAt.size(); ++i) {
    const auto code = static_cast<unsigned>((word >> (kFirstCodeBit + 4 * i)) & 0xF);
    bytes[kCodeAt[i]] = code == kSpaceCode ? ' ' : static_cast<char>('0' + code);
  }
  return bytes;
}

}  // namespace

void RowStamp::Store(const Bytes& bytes) {
  Release();
  // All-zero bytes would fail Pack's fixed bytes, so they stay as word 0 instead of getting a heap
  // copy.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; })) return;
  word_ = Pack(bytes);
  if (word_ == 0) word_ = reinterpret_cast<std::uintptr_t>(new Bytes(bytes));
}

void RowStamp::Release() {
  if (word_ != 0 && (word_ & kPackedBit) == 0) delete reinterpret_cast<Bytes*>(word_);
  word_ = 0;
}

RowStamp::Bytes RowStamp::AllBytes() const {
  if (word_ == 0) return Bytes{};
  if ((word_ & kPackedBit) != 0) return Unpack(word_);
  return *reinterpret_cast<const Bytes*>(word_);
}

std::array<char, RowStamp::kCenturyBytes> RowStamp::Century() const {
  const Bytes bytes = AllBytes();
  return {bytes[0], bytes[1]};
}

std::string RowStamp::Text() const {
  const Bytes bytes = AllBytes();
  // If the text part has no terminator, as a damaged file may leave it, all seventeen bytes are
  // returned.
  const auto* text = bytes.data() + kCenturyBytes;
  return std::string(text, std::find(text, bytes.data() + bytes.size(), '\0'));
}

void RowStamp::SetText(std::string_view value) {
  Bytes bytes = AllBytes();
  // Clearing first drops the tail of a longer earlier text; at most sixteen bytes are copied, so
  // the last byte stays zero.
  std::fill(bytes.begin() + kCenturyBytes, bytes.end(), '\0');
  std::copy_n(value.begin(), std::min(value.size(), kTextBytes - 1),
              bytes.begin() + kCenturyBytes);
  Store(bytes);
}

void RowStamp::SetCentury(char high, char low) {
  Bytes bytes = AllBytes();
  bytes[0] = high;
  bytes[1] = low;
  Store(bytes);
}

std::string RowStamp::SortKey() const {
  const std::array<char, kCenturyBytes> century = Century();
  std::string key(century.begin(), century.end());
  key.append(Text());
  return key;
}

RowStamp BlankStamp() {
  RowStamp::Bytes bytes{};
  const std::string_view blank = "    /  /  ,  :  ";
  std::copy(blank.begin(), blank.end(), bytes.begin());
  return RowStamp(bytes);
}

RowStamp FormatRowStamp(std::int64_t seconds) {
  if (seconds == 0) {
    return BlankStamp();
  }
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) {
    return BlankStamp();
  }
  const long long year = 1900LL + local.tm_year;
  // Both values are kept in 0 to 99 even for negative years: 1969 gives 19 and 69, and year -1
  // gives 00 and 99.
  const int century = static_cast<int>(((year / 100) % 100 + 100) % 100);
  const int short_year = static_cast<int>((year % 100 + 100) % 100);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d%02d/%02d/%02d,%02d:%02d", century, short_year,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  RowStamp::Bytes bytes{};
  // The sixteen printed characters fill the text shape and the last three bytes stay zero, so the
  // stamp packs.
  std::copy_n(buffer, 16, bytes.begin());
  return RowStamp(bytes);
}

}  // namespace kovalt
