// Code lengths and codes of the static Huffman tables in -lh5- blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kovalt {

// Returns the lengths of a complete prefix code for the symbols counted in freq, none longer
// than max_length bits; unused symbols get 0. With fewer than two symbols used every length is
// 0 (a block names its only symbol instead of coding it).
std::vector<std::uint8_t> HuffmanLengths(std::span<const std::uint32_t> freq, int max_length);

// Returns the canonical codes for lengths as LHA assigns them: shorter codes first, symbols of
// one length in their order.
std::vector<std::uint16_t> HuffmanCodes(std::span<const std::uint8_t> lengths);

}  // namespace kovalt
