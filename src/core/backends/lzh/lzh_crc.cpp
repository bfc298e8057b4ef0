#include "core/backends/lzh/lzh_crc.h"

#include <array>
#include <cstddef>

namespace kovalt {
namespace {

using Table = std::array<std::array<std::uint16_t, 256>, 8>;

// Table k gives the CRC of a byte followed by k zero bytes: eight bytes are taken at a time,
// which makes the CRC several times faster than a byte at a time on large entries.
constexpr Table MakeTables() {
  Table tables{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) != 0 ? (value >> 1) ^ 0xA001 : value >> 1;
    tables[0][i] = static_cast<std::uint16_t>(value);
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      const unsigned previous = tables[k - 1][i];
      tables[k][i] = static_cast<std::uint16_t>((previous >> 8) ^ tables[0][previous & 0xFF]);
    }
  }
  return tables;
}

constexpr Table kTables = MakeTables();

}  // namespace

std::uint16_t LzhCrc16(std::string_view bytes, std::uint16_t crc) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t left = bytes.size();
  unsigned value = crc;
  for (; left >= 8; left -= 8, at += 8) {
    const unsigned first = value ^ (at[0] | (static_cast<unsigned>(at[1]) << 8));
    value = kTables[7][first & 0xFF] ^ kTables[6][first >> 8] ^ kTables[5][at[2]] ^
            kTables[4][at[3]] ^ kTables[3][at[4]] ^ kTables[2][at[5]] ^ kTables[1][at[6]] ^
            kTables[0][at[7]];
  }
  for (; left > 0; --left, ++at) value = kTables[0][(value ^ *at) & 0xFF] ^ (value >> 8);
  return static_cast<std::uint16_t>(value);
}

}  // namespace kovalt
