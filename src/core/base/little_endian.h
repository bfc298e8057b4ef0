// Little-endian integers in byte buffers, the byte order of every stored Kovalt format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kovalt {

// Stores value at out[0 .. sizeof(T)), lowest byte first.
template <typename T>
void PutLe(char* out, T value) {
  static_assert(std::is_integral_v<T>);
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out[i] = static_cast<char>(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
}

// Returns the T stored at in[0 .. sizeof(T)), lowest byte first.
template <typename T>
T GetLe(const char* in) {
  static_assert(std::is_integral_v<T>);
  std::make_unsigned_t<T> bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bits = static_cast<std::make_unsigned_t<T>>(
        bits | (static_cast<std::make_unsigned_t<T>>(static_cast<std::uint8_t>(in[i])) << (8 * i)));
  }
  return static_cast<T>(bits);
}

}  // namespace kovalt
