// The CRC-16 of LZH archives (polynomial 0x8005 taken bit-reversed, start 0): over each entry's
// data and over level-2 headers.
#pragma once

#include <cstdint>
#include <string_view>

namespace kovalt {

// Returns the CRC of bytes continued from crc (0 for a fresh one).
std::uint16_t LzhCrc16(std::string_view bytes, std::uint16_t crc = 0);

}  // namespace kovalt
