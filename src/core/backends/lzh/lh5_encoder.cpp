/*
 * Compresses a byte stream into -lh5- form. Write gathers input into window_, and each time the
 * window fills, Encode walks it with hash-chain match finding (Insert, FindMatch) and one step of
 * lazy matching, turning bytes into literal and match symbols. Literal and Match collect a block's
 * symbols and frequencies. SendBlock builds that block's Huffman tables, writes them and the coded
 * symbols through PutBits, then resets the block. Bits go most-significant first into out_, which
 * Flush hands to the output; a refused hand-off sets failed_. Finish must come last: it codes the
 * tail, sends the partial block and pads the last byte.
 */
#include "core/backends/lzh/lh5_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/backends/lzh/lh5_huffman.h"

namespace kovalt {
namespace {

constexpr int kDictionary = 8192;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
constexpr int kCharCount = 256 + kMaxMatch - kMinMatch + 1;  // 510
// Distance - 1 runs from 0 to 8191, whose bit widths are 0 to 13.
constexpr int kPositionCount = 14;  // bit lengths 0 to 13 of distance - 1
constexpr int kTreeCount = 19;      // lengths 0 to 16 of char codes, plus three zero-run codes
constexpr int kCharBits = 9;
constexpr int kPositionBits = 4;
constexpr int kTreeBits = 5;
constexpr int kMaxCodeLength = 16;
constexpr std::size_t kBlockSymbols = 65535;  // a block counts its symbols in 16 bits

constexpr int kHashBits = 15;
// previous_ links are kept for the last 16384 positions, twice the farthest a match reaches. So a
// link within the dictionary's reach is not overwritten before it is read.
constexpr int kRing = 2 * kDictionary;
constexpr std::size_t kChunk = 256 * 1024;
constexpr int kMaxChain = 96;
constexpr int kNiceLength = 128;
// A three-byte match this far back costs more bits than its literals.
constexpr int kFarForThree = 4096;
constexpr std::size_t kOutputFlush = 64 * 1024;
// Room for the kept history (8192 bytes plus the byte under a pending choice), a fresh chunk, and
// the 256 bytes of lookahead that a non-final Encode leaves uncoded.
constexpr std::size_t kWindowCapacity = kDictionary + 1 + kChunk + kMaxMatch;

// Mixes the three bytes a match must start with into a 15-bit bucket of head_. Equal three-byte
// prefixes always share a bucket.
unsigned Hash(const std::uint8_t* p) {
  return ((p[0] << 10) ^ (p[1] << 5) ^ p[2] ^ (p[0] >> 3)) & ((1u << kHashBits) - 1);
}

int BitLength(unsigned value) { return static_cast<int>(std::bit_width(value)); }

}  // namespace

// head_ and previous_ start at -1, meaning no earlier position.
Lh5Encoder::Lh5Encoder(Output output)
    : output_(std::move(output)), head_(std::size_t{1} << kHashBits, -1), previous_(kRing, -1),
      char_freq_(kCharCount, 0), position_freq_(kPositionCount, 0) {
  window_.reserve(kWindowCapacity);
  chars_.reserve(kBlockSymbols);
  positions_.reserve(kBlockSymbols);
}

bool Lh5Encoder::Write(std::string_view data) {
  while (!data.empty() && !failed_) {
    // Input is appended only up to capacity. A full window is coded at once, which drops old
    // history and makes room, so long input passes through a bounded buffer.
    const std::size_t room = kWindowCapacity - window_.size();
    const std::size_t take = std::min(room, data.size());
    window_.insert(window_.end(), reinterpret_cast<const std::uint8_t*>(data.data()),
                   reinterpret_cast<const std::uint8_t*>(data.data()) + take);
    data.remove_prefix(take);
    if (window_.size() == kWindowCapacity) Encode(false);
  }
  return !failed_;
}

bool Lh5Encoder::Finish() {
  Encode(true);
  if (!chars_.empty()) SendBlock();
  // Zero bits fill the last partial byte so the stream ends on a byte boundary.
  if (bit_count_ > 0) PutBits(8 - bit_count_, 0);
  Flush();
  return !failed_;
}

// Links position into its bucket's chain: the bucket's old head goes into position's ring slot and
// is returned as the first candidate. Needs three bytes from position in window_.
std::int64_t Lh5Encoder::Insert(std::int64_t position) {
  const unsigned hash = Hash(&window_[static_cast<std::size_t>(position - window_start_)]);
  const std::int64_t candidate = head_[hash];
  previous_[static_cast<std::size_t>(position % kRing)] = candidate;
  head_[hash] = position;
  return candidate;
}

int Lh5Encoder::FindMatch(std::int64_t position, std::int64_t candidate, std::int64_t end,
                          int& distance) {
  const int max_length = static_cast<int>(std::min<std::int64_t>(kMaxMatch, end - position));
  if (max_length < kMinMatch) return 0;
  const std::uint8_t* here = &window_[static_cast<std::size_t>(position - window_start_)];
  // Starting best at 2 lets only matches of three or more count. Comparing byte best first rejects
  // most candidates that cannot beat it.
  int best = kMinMatch - 1;
  for (int chain = kMaxChain; candidate >= 0 && chain > 0; --chain) {
    // Candidates farther than the dictionary, or already dropped from window_, end the chain, as
    // do 96 steps.
    if (position - candidate > kDictionary || candidate < window_start_) break;
    const std::uint8_t* there = &window_[static_cast<std::size_t>(candidate - window_start_)];
    if (there[best] == here[best] && there[0] == here[0]) {
      int length = 0;
      while (length < max_length && there[length] == here[length]) ++length;
      if (length > best) {
        best = length;
        distance = static_cast<int>(position - candidate);
        if (length >= kNiceLength || length == max_length) break;
      }
    }
    const std::int64_t next = previous_[static_cast<std::size_t>(candidate % kRing)];
    if (next >= candidate) break;  // the ring slot was reused by a later position
    candidate = next;
  }
  // A three-byte match more than 4096 back goes out as literals: length 3 at distance 5000 returns
  // 0.
  if (best < kMinMatch || (best == kMinMatch && distance > kFarForThree)) return 0;
  return best;
}

void Lh5Encoder::Encode(bool final) {
  const std::int64_t end = window_start_ + static_cast<std::int64_t>(window_.size());
  // Until the input ends, every search sees the longest match's worth of bytes ahead.
  const std::int64_t limit = final ? end : end - kMaxMatch;
  while (position_ < limit && !failed_) {
    int length = 0;
    int distance = 0;
    if (position_ + kMinMatch <= end) {
      const std::int64_t candidate = Insert(position_);
      if (candidate >= 0) length = FindMatch(position_, candidate, end, distance);
    }
    // The match found at position_ - 1 is taken unless the one at position_ is longer; ties keep
    // the earlier one. Example: 4 at p - 1, then 5 at p, emits byte p - 1 as a literal and makes
    // the 5 pending. A shorter match at p + 1 then emits that 5.
    if (pending_ && pending_length_ >= kMinMatch && pending_length_ >= length) {
      Match(pending_length_, pending_distance_);
      const std::int64_t stop = position_ - 1 + pending_length_;
      // position_ was inserted above. The other covered bytes are inserted too, so later matches
      // can start inside this one, and position_ ends just past it.
      for (++position_; position_ < stop; ++position_) {
        if (position_ + kMinMatch <= end) Insert(position_);
      }
      pending_ = false;
      continue;
    }
    if (pending_) Literal(window_[static_cast<std::size_t>(position_ - 1 - window_start_)]);
    pending_ = true;
    pending_length_ = length;
    pending_distance_ = distance;
    ++position_;
  }
  if (final && pending_) {
    if (pending_length_ >= kMinMatch) {
      Match(pending_length_, pending_distance_);
    } else {
      Literal(window_[static_cast<std::size_t>(position_ - 1 - window_start_)]);
    }
    pending_ = false;
  }
  // Keep one window of history (and the byte a pending choice stands on).
  const std::int64_t keep_from = std::max(window_start_, position_ - kDictionary - 1);
  const auto drop = static_cast<std::size_t>(keep_from - window_start_);
  if (drop > 0) {
    // head_ and previous_ may still name dropped positions, but FindMatch stops at any candidate
    // before window_start_.
    std::memmove(window_.data(), window_.data() + drop, window_.size() - drop);
    window_.resize(window_.size() - drop);
    window_start_ = keep_from;
  }
}

void Lh5Encoder::Literal(std::uint8_t byte) {
  chars_.push_back(byte);
  ++char_freq_[byte];
  // A full block is sent at once, since its symbol count must fit 16 bits.
  if (chars_.size() == kBlockSymbols) SendBlock();
}

void Lh5Encoder::Match(int length, int distance) {
  const int code = 256 + length - kMinMatch;
  chars_.push_back(static_cast<std::uint16_t>(code));
  ++char_freq_[static_cast<std::size_t>(code)];
  const auto position = static_cast<unsigned>(distance - 1);
  positions_.push_back(static_cast<std::uint16_t>(position));
  // Positions are counted by bit width. Distance 100 gives 99, width 7, so bucket 7; the low 6
  // bits of 99 follow its code later.
  ++position_freq_[static_cast<std::size_t>(BitLength(position))];
  if (chars_.size() == kBlockSymbols) SendBlock();
}

// Writes code lengths of the tree or position table: 3 bits each, 7 and up as 7 plus ones
// ended by a zero; after the third length of the tree table, a 2-bit count of zero lengths.
void Lh5Encoder::WriteTreeLengths(const std::vector<std::uint8_t>& lengths, int count_bits,
                                  int special_index) {
  // Trailing zero lengths are not sent; the count tells the reader where the table stops.
  int n = static_cast<int>(lengths.size());
  while (n > 0 && lengths[static_cast<std::size_t>(n - 1)] == 0) --n;
  PutBits(count_bits, static_cast<unsigned>(n));
  int i = 0;
  while (i < n) {
    const int length = lengths[static_cast<std::size_t>(i++)];
    if (length <= 6) {
      PutBits(3, static_cast<unsigned>(length));
    } else {
      // A length of 7 or more is length - 3 bits of ones ending in a zero. For 8 that is 11110:
      // the first three ones read as 7, then one more.
      PutBits(length - 3, (1u << (length - 3)) - 2);
    }
    // After the third tree entry, a 2-bit count skips zero lengths among entries 3 to 5; there are
    // at most three, which fits.
    if (i == special_index) {
      int zeros = 0;
      while (i + zeros < std::min(n, 6) && lengths[static_cast<std::size_t>(i + zeros)] == 0) {
        ++zeros;
      }
      PutBits(2, static_cast<unsigned>(zeros));
      i += zeros;
    }
  }
}

// Writes the char code lengths through the tree table: runs of zero lengths as codes 0 to 2,
// a length k as code k + 2.
void Lh5Encoder::WriteCharLengths(const std::vector<std::uint8_t>& char_lengths,
                                  const std::vector<std::uint8_t>& tree_lengths,
                                  const std::vector<std::uint16_t>& tree_codes) {
  auto put = [&](int symbol) { PutBits(tree_lengths[symbol], tree_codes[symbol]); };
  int n = kCharCount;
  while (n > 0 && char_lengths[static_cast<std::size_t>(n - 1)] == 0) --n;
  PutBits(kCharBits, static_cast<unsigned>(n));
  int i = 0;
  while (i < n) {
    const int length = char_lengths[static_cast<std::size_t>(i++)];
    if (length != 0) {
      put(length + 2);
      continue;
    }
    int run = 1;
    while (i < n && char_lengths[static_cast<std::size_t>(i)] == 0) {
      ++i;
      ++run;
    }
    // Zero runs are coded as follows. One or two are symbol 0 each; 3 to 18 are symbol 1 plus run
    // - 3 in 4 bits. A run of 19 is symbol 0, then symbol 1 with 15. Runs of 20 and up are symbol
    // 2 plus run - 20 in 9 bits, so a run of 25 sends symbol 2 then 5.
    if (run <= 2) {
      for (int k = 0; k < run; ++k) put(0);
    } else if (run <= 18) {
      put(1);
      PutBits(4, static_cast<unsigned>(run - 3));
    } else if (run == 19) {
      put(0);
      put(1);
      PutBits(4, 15);
    } else {
      put(2);
      PutBits(kCharBits, static_cast<unsigned>(run - 20));
    }
  }
}

void Lh5Encoder::SendBlock() {
  PutBits(16, static_cast<unsigned>(chars_.size()));
  const std::vector<std::uint8_t> char_lengths = HuffmanLengths(char_freq_, kMaxCodeLength);
  const std::vector<std::uint16_t> char_codes = HuffmanCodes(char_lengths);
  const auto used_chars = std::count_if(char_freq_.begin(), char_freq_.end(),
                                        [](std::uint32_t f) { return f != 0; });
  if (used_chars >= 2) {
    std::vector<std::uint32_t> tree_freq(kTreeCount, 0);
    int n = kCharCount;
    while (n > 0 && char_lengths[static_cast<std::size_t>(n - 1)] == 0) --n;
    // Counts tree symbols by the same run rules WriteCharLengths uses. The two must stay in step,
    // or a symbol could be written that was given no code.
    for (int i = 0; i < n;) {
      const int length = char_lengths[static_cast<std::size_t>(i++)];
      if (length != 0) {
        ++tree_freq[static_cast<std::size_t>(length + 2)];
        continue;
      }
      int run = 1;
      while (i < n && char_lengths[static_cast<std::size_t>(i)] == 0) {
        ++i;
        ++run;
      }
      if (run <= 2) {
        tree_freq[0] += static_cast<std::uint32_t>(run);
      } else if (run <= 18) {
        ++tree_freq[1];
      } else if (run == 19) {
        ++tree_freq[0];
        ++tree_freq[1];
      } else {
        ++tree_freq[2];
      }
    }
    const std::vector<std::uint8_t> tree_lengths = HuffmanLengths(tree_freq, kMaxCodeLength);
    const std::vector<std::uint16_t> tree_codes = HuffmanCodes(tree_lengths);
    const auto only_tree = std::find_if(tree_freq.begin(), tree_freq.end(),
                                        [](std::uint32_t f) { return f != 0; });
    // With one tree symbol used, a zero count followed by that symbol stands for the whole table.
    if (std::count_if(tree_freq.begin(), tree_freq.end(), [](std::uint32_t f) { return f != 0; }) >=
        2) {
      WriteTreeLengths(tree_lengths, kTreeBits, 3);
    } else {
      PutBits(kTreeBits, 0);
      PutBits(kTreeBits, static_cast<unsigned>(only_tree - tree_freq.begin()));
    }
    WriteCharLengths(char_lengths, tree_lengths, tree_codes);
  } else {
    // A block with one distinct char sends empty tree and char tables, then that char in 9 bits.
    const auto only = std::find_if(char_freq_.begin(), char_freq_.end(),
                                   [](std::uint32_t f) { return f != 0; });
    PutBits(kTreeBits, 0);
    PutBits(kTreeBits, 0);
    PutBits(kCharBits, 0);
    PutBits(kCharBits, static_cast<unsigned>(only - char_freq_.begin()));
  }

  const std::vector<std::uint8_t> position_lengths =
      HuffmanLengths(position_freq_, kMaxCodeLength);
  const std::vector<std::uint16_t> position_codes = HuffmanCodes(position_lengths);
  const auto used_positions = std::count_if(position_freq_.begin(), position_freq_.end(),
                                            [](std::uint32_t f) { return f != 0; });
  if (used_positions >= 2) {
    WriteTreeLengths(position_lengths, kPositionBits, -1);
  } else {
    const auto only = std::find_if(position_freq_.begin(), position_freq_.end(),
                                   [](std::uint32_t f) { return f != 0; });
    PutBits(kPositionBits, 0);
    PutBits(kPositionBits, only == position_freq_.end()
                               ? 0u
                               : static_cast<unsigned>(only - position_freq_.begin()));
  }

  std::size_t next_position = 0;
  for (const std::uint16_t c : chars_) {
    PutBits(char_lengths[c], char_codes[c]);
    if (c < 256) continue;
    const unsigned position = positions_[next_position++];
    const int bits = BitLength(position);
    PutBits(position_lengths[static_cast<std::size_t>(bits)],
            position_codes[static_cast<std::size_t>(bits)]);
    // Widths 0 and 1 need no extra bits, since the width already implies the top bit.
    if (bits > 1) PutBits(bits - 1, position & ((1u << (bits - 1)) - 1));
    // Large blocks hand bytes on in 64 KiB pieces rather than holding the whole coded block.
    if (out_.size() >= kOutputFlush) Flush();
  }
  chars_.clear();
  positions_.clear();
  std::fill(char_freq_.begin(), char_freq_.end(), 0);
  std::fill(position_freq_.begin(), position_freq_.end(), 0);
  Flush();
}

void Lh5Encoder::PutBits(int count, unsigned value) {
  if (count == 0) return;
  // Bits enter at the bottom and whole bytes leave from the top. At most 7 bits stay behind, so 16
  // new bits still fit in 32.
  bit_buffer_ = (bit_buffer_ << count) | (value & ((1u << count) - 1));
  bit_count_ += count;
  while (bit_count_ >= 8) {
    bit_count_ -= 8;
    out_.push_back(static_cast<char>(bit_buffer_ >> bit_count_));
  }
  bit_buffer_ &= (1u << bit_count_) - 1;
}

bool Lh5Encoder::Flush() {
  if (!failed_ && !out_.empty()) {
    // Once failed_ is set, out_ is still cleared but never sent, and Write and Finish return
    // false.
    if (!output_(out_)) failed_ = true;
    output_size_ += out_.size();
  }
  out_.clear();
  return !failed_;
}

}  // namespace kovalt
