// Little-endian fields of ZIP records, read from and written to byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kovalt {

// Returns the width-byte little-endian value at `at`; the caller has checked the bounds.
inline std::uint64_t ZipLe(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

inline void PutZipLe(std::string& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Record signatures.
inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kEndSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;

inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndSize = 22;
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;

// A 32-bit size or offset of this value, or a 16-bit count of 0xFFFF, stands for a ZIP64 one.
inline constexpr std::uint32_t kZip64Mark32 = 0xFFFFFFFFu;
inline constexpr std::uint16_t kZip64Mark16 = 0xFFFFu;

}  // namespace kovalt
