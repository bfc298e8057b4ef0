/*
 * Parses the leading integer of a text with 32-bit saturation, and builds on it the reader for
 * kind and confirm lines, which also accepts a blank line.
 */
#include "core/batch/batch_number.h"

#include <algorithm>
#include <limits>

namespace kovalt {
namespace {

// Counts as blank a space and the control characters from tab through carriage return: \t, \n, \v,
// \f and \r.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

LeadingNumber ReadLeadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  LeadingNumber number;
  // The magnitude stops at INT32_MAX + 1, so a long run of digits cannot overflow the 64-bit
  // value. "-2147483648" then fits exactly, and anything larger clamps.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    number.has_digits = true;
    if (magnitude < kLimit) magnitude = std::min(kLimit, magnitude * 10 + (text[at] - '0'));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  number.value = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
  return number;
}

std::optional<std::uint16_t> ReadBatchNumberLine(std::string_view line) {
  const LeadingNumber number = ReadLeadingNumber(line);
  // A line holding only a sign, or text without digits, fails unless every character in it is
  // blank.
  if (!number.has_digits) {
    for (const char c : line) {
      if (!IsBlank(c)) return std::nullopt;
    }
    return 0;
  }
  // The cast through uint32 keeps the low 16 bits: -1 is 0xFFFFFFFF and gives 65535, and 70000
  // gives 4464.
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(number.value));
}

}  // namespace kovalt
