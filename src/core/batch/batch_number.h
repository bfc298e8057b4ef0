// Numbers in batch texts, read as the Windows program read them: leading blanks, an optional
// sign, then the leading decimal digits; whatever follows is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kovalt {

struct LeadingNumber {
  bool has_digits = false;
  std::int32_t value = 0;  // saturated at the limits of a 32-bit integer
};

LeadingNumber ReadLeadingNumber(std::string_view text);

// The value of a kind or confirm line: 0 for a blank line, the number wrapped into 16 bits
// (so "-1" is 65535), or nullopt when the line holds text but no number.
std::optional<std::uint16_t> ReadBatchNumberLine(std::string_view line);

}  // namespace kovalt
