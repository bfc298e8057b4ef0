#include "core/backends/lzh/lh5_huffman.h"

#include <algorithm>

namespace kovalt {

std::vector<std::uint8_t> HuffmanLengths(std::span<const std::uint32_t> freq, int max_length) {
  std::vector<std::uint8_t> lengths(freq.size(), 0);
  std::vector<int> symbols;
  for (std::size_t i = 0; i < freq.size(); ++i) {
    if (freq[i] != 0) symbols.push_back(static_cast<int>(i));
  }
  const std::size_t used = symbols.size();
  if (used < 2) return lengths;
  std::stable_sort(symbols.begin(), symbols.end(),
                   [&](int a, int b) { return freq[a] < freq[b]; });

  // Two queues: the sorted leaves, and the inner nodes, made in order of weight.
  std::vector<std::uint64_t> weight(2 * used - 1);
  std::vector<std::size_t> parent(2 * used - 1, 0);
  for (std::size_t i = 0; i < used; ++i) weight[i] = freq[symbols[i]];
  std::size_t leaf = 0;
  std::size_t inner = used;
  for (std::size_t node = used; node < 2 * used - 1; ++node) {
    std::size_t pick[2];
    for (std::size_t& p : pick) {
      if (leaf < used && (inner >= node || weight[leaf] <= weight[inner])) {
        p = leaf++;
      } else {
        p = inner++;
      }
    }
    weight[node] = weight[pick[0]] + weight[pick[1]];
    parent[pick[0]] = parent[pick[1]] = node;
  }
  std::vector<int> depth(2 * used - 1, 0);
  for (std::size_t node = 2 * used - 2; node-- > 0;) depth[node] = depth[parent[node]] + 1;

  // Lengths over the limit are folded back keeping the code complete: a pair of longest
  // codes becomes one code a level up, which frees room for two codes under a shorter one.
  const int longest = *std::max_element(depth.begin(), depth.begin() + used);
  std::vector<int> count(static_cast<std::size_t>(std::max(longest, max_length)) + 1, 0);
  for (std::size_t i = 0; i < used; ++i) ++count[depth[i]];
  for (int length = longest; length > max_length; --length) {
    while (count[length] > 0) {
      int shorter = length - 2;
      while (count[shorter] == 0) --shorter;
      count[length] -= 2;
      count[length - 1] += 1;
      count[shorter + 1] += 2;
      count[shorter] -= 1;
    }
  }
  // The rarest symbols take the longest codes.
  std::size_t next = 0;
  for (int length = std::min(longest, max_length); length >= 1; --length) {
    for (int k = 0; k < count[length]; ++k) {
      lengths[symbols[next++]] = static_cast<std::uint8_t>(length);
    }
  }
  return lengths;
}

std::vector<std::uint16_t> HuffmanCodes(std::span<const std::uint8_t> lengths) {
  std::uint32_t count[18] = {};
  for (const std::uint8_t length : lengths) ++count[length];
  std::uint32_t start[18] = {};
  for (int length = 1; length < 17; ++length) {
    start[length + 1] = (start[length] + count[length]) << 1;
  }
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] != 0) codes[i] = static_cast<std::uint16_t>(start[lengths[i]]++);
  }
  return codes;
}

}  // namespace kovalt
