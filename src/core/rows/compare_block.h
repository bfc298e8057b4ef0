// The sync set's own copy of the local comparison settings, and its fixed 20-byte stored form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kovalt {

inline constexpr std::size_t kCompareBlockSize = 20;

struct CompareBlock {
  std::int32_t method = 0;       // 0 time, 1 time and size, 2 plus SHA-256 when equal, 3 SHA-256
  std::int32_t difidx = 0;       // DIFIDX: kept and saved, no effect on the comparison
  std::uint8_t exception = 0;    // 1: large files are not hashed
  std::int32_t limit_index = 0;  // size limit of that exception
  std::uint8_t embedded = 0;     // 1: this copy overrides the global settings

  bool operator==(const CompareBlock&) const = default;
};

// Returns the stored form: method @0, DIFIDX @4, exception flag @8, limit index @12,
// embedded flag @16, little-endian, padding bytes zero.
std::array<char, kCompareBlockSize> StoreCompareBlock(const CompareBlock& block);

// Returns the block held by exactly kCompareBlockSize bytes, or nullopt for another length.
std::optional<CompareBlock> LoadCompareBlock(std::string_view bytes);

}  // namespace kovalt
