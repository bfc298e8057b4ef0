// The -lh5- compressor: LZSS over an 8 KiB window (matches of 3 to 256 bytes, found through
// hash chains with one step of lazy matching), coded in LHA's static Huffman blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt {

class Lh5Encoder {
 public:
  // Receives the compressed bytes; false stops the encoder (Write and Finish then fail).
  using Output = std::function<bool(std::string_view bytes)>;

  explicit Lh5Encoder(Output output);

  // Compresses more input. False when the output failed.
  bool Write(std::string_view data);
  // Compresses what is left and flushes the last block. False when the output failed.
  bool Finish();

  // The number of compressed bytes handed to the output so far.
  std::uint64_t OutputSize() const { return output_size_; }

 private:
  void Encode(bool final);
  std::int64_t Insert(std::int64_t position);
  int FindMatch(std::int64_t position, std::int64_t candidate, std::int64_t end, int& distance);
  void Literal(std::uint8_t byte);
  void Match(int length, int distance);
  void SendBlock();
  void WriteTreeLengths(const std::vector<std::uint8_t>& lengths, int count_bits,
                        int special_index);
  void WriteCharLengths(const std::vector<std::uint8_t>& char_lengths,
                        const std::vector<std::uint8_t>& tree_lengths,
                        const std::vector<std::uint16_t>& tree_codes);
  void PutBits(int count, unsigned value);
  bool Flush();

  Output output_;
  bool failed_ = false;
  std::uint64_t output_size_ = 0;

  // Input: window_ holds the bytes from window_start_ on; position_ is the next one to code.
  std::vector<std::uint8_t> window_;
  std::int64_t window_start_ = 0;
  std::int64_t position_ = 0;
  std::vector<std::int64_t> head_;
  std::vector<std::int64_t> previous_;
  // The choice made at position_ - 1, waiting to see whether position_ matches longer.
  bool pending_ = false;
  int pending_length_ = 0;
  int pending_distance_ = 0;

  // The symbols of the block being gathered.
  std::vector<std::uint16_t> chars_;      // literals 0-255, lengths as 256 + length - 3
  std::vector<std::uint16_t> positions_;  // distance - 1 of each match
  std::vector<std::uint32_t> char_freq_;
  std::vector<std::uint32_t> position_freq_;

  std::uint32_t bit_buffer_ = 0;
  int bit_count_ = 0;
  std::string out_;
};

}  // namespace kovalt
