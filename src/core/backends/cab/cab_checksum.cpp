/*
 * Folds bytes into the seed by XOR, four at a time, so a caller can start from a value other than
 * zero.
 */
#include "core/backends/cab/cab_checksum.h"

namespace kovalt {

std::uint32_t CabChecksum(std::string_view bytes, std::uint32_t seed) {
  std::uint32_t sum = seed;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t words = bytes.size() / 4;
  for (; words > 0; --words, p += 4) {
    sum ^= static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  std::uint32_t last = 0;
  // Trailing bytes 11 22 33 give last = 0x112233: the fallthrough reads them in order with the
  // first shifted highest, unlike the full words.
  switch (bytes.size() % 4) {
    case 3: last |= static_cast<std::uint32_t>(*p++) << 16; [[fallthrough]];
    case 2: last |= static_cast<std::uint32_t>(*p++) << 8; [[fallthrough]];
    case 1: last |= *p; break;
    default: break;
  }
  return sum ^ last;
}

}  // namespace kovalt
