// The slot arrays of the open-addressing tables (the scan map, the row index): each slot holds
// a 32-bit hash in its high half and a 1-based number in its low half, 0 marking an empty
// slot; the size is a power of two and collisions probe the next slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovalt {

// Returns the slots rehashed into an array twice the size (first_size when there are none).
inline std::vector<std::uint64_t> GrownHashSlots(const std::vector<std::uint64_t>& slots,
                                                 std::size_t first_size) {
  const std::size_t size = slots.empty() ? first_size : slots.size() * 2;
  std::vector<std::uint64_t> grown(size, 0);
  const std::size_t mask = size - 1;
  for (const std::uint64_t slot : slots) {
    if (slot == 0) continue;
    std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
    while (grown[i] != 0) i = (i + 1) & mask;
    grown[i] = slot;
  }
  return grown;
}

}  // namespace kovalt
