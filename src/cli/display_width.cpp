/*
 * Counts terminal columns by walking UTF-8 text one code point at a time. ASCII is measured
 * directly, and other code points through ICU's general category and East Asian Width properties.
 */
#include "cli/display_width.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace kovalt::cli {

std::size_t DisplayWidth(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::size_t width = 0;
  std::int32_t i = 0;
  while (i < length) {
    const unsigned char first = bytes[i];
    if (first < 0x80) {  // the common case, without a property lookup
      ++i;
      // Control bytes 0x00 to 0x1F and DEL take no column.
      width += first >= 0x20 && first != 0x7F ? 1 : 0;
      continue;
    }
    UChar32 c = 0;
    // U8_NEXT moves i past the sequence, or past the bad bytes, and sets c negative when the
    // sequence is ill-formed.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      ++width;
      continue;
    }
    const auto category = static_cast<UCharCategory>(u_charType(c));
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
        category == U_FORMAT_CHAR) {
      continue;
    }
    const auto ea = static_cast<UEastAsianWidth>(
        u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
    // Ambiguous, neutral and narrow widths all count as one column.
    width += ea == U_EA_WIDE || ea == U_EA_FULLWIDTH ? 2 : 1;
  }
  return width;
}

}  // namespace kovalt::cli
