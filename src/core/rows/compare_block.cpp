/*
 * Converts a CompareBlock to and from its fixed 20-byte little-endian stored form, with each field
 * written into a zeroed array and read back from the same offsets.
 */
#include "core/rows/compare_block.h"

#include "core/base/little_endian.h"

namespace kovalt {

std::array<char, kCompareBlockSize> StoreCompareBlock(const CompareBlock& block) {
  std::array<char, kCompareBlockSize> out{};
  PutLe(&out[0], block.method);
  PutLe(&out[4], block.difidx);
  PutLe(&out[8], block.exception);
  PutLe(&out[12], block.limit_index);
  PutLe(&out[16], block.embedded);
  return out;
}

std::optional<CompareBlock> LoadCompareBlock(std::string_view bytes) {
  // Any other length, shorter or longer, gives no block, so no read goes past the input.
  if (bytes.size() != kCompareBlockSize) return std::nullopt;
  CompareBlock block;
  block.method = GetLe<std::int32_t>(&bytes[0]);
  block.difidx = GetLe<std::int32_t>(&bytes[4]);
  block.exception = GetLe<std::uint8_t>(&bytes[8]);
  block.limit_index = GetLe<std::int32_t>(&bytes[12]);
  block.embedded = GetLe<std::uint8_t>(&bytes[16]);
  return block;
}

}  // namespace kovalt
