// The checksum of a cabinet's data blocks: 32-bit little-endian words XORed together, the last
// one to three bytes gathered with the first of them highest.
#pragma once

#include <cstdint>
#include <string_view>

namespace kovalt {

std::uint32_t CabChecksum(std::string_view bytes, std::uint32_t seed);

}  // namespace kovalt
