// A text held in one heap block: its length in four bytes, then its bytes. Blocks come from
// new char[], so their addresses are even and leave the low bit of a pointer free for a tag.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kovalt {

inline char* NewLengthBlock(std::string_view text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  char* block = new char[sizeof length + text.size()];
  std::memcpy(block, &length, sizeof length);
  std::memcpy(block + sizeof length, text.data(), text.size());
  return block;
}

inline std::string_view LengthBlockText(const char* block) {
  std::uint32_t length = 0;
  std::memcpy(&length, block, sizeof length);
  return {block + sizeof length, length};
}

}  // namespace kovalt
