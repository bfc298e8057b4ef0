#include "core/backends/lzh/lh5_encoder.h"

#include <gtest/gtest.h>
#include <lhasa.h>

#include <string>

#include "core/backends/lzh/lh5_huffman.h"
#include "core/lzh/lzh_test_support.h"

namespace kovalt {
namespace {

std::string Compress(std::string_view data, std::size_t piece = 100000) {
  std::string out;
  Lh5Encoder encoder([&](std::string_view bytes) {
    out += bytes;
    return true;
  });
  // Fed in pieces, as files are read, so that the window slides between calls.
  for (std::size_t at = 0; at < data.size(); at += piece) {
    EXPECT_TRUE(encoder.Write(data.substr(at, piece)));
  }
  EXPECT_TRUE(encoder.Finish());
  EXPECT_EQ(encoder.OutputSize(), out.size());
  return out;
}

struct Input {
  std::string_view compressed;
  std::size_t at = 0;
};

std::size_t ReadInput(void* buffer, std::size_t length, void* user) {
  auto& input = *static_cast<Input*>(user);
  const std::size_t n = std::min(length, input.compressed.size() - input.at);
  std::copy_n(input.compressed.data() + input.at, n, static_cast<char*>(buffer));
  input.at += n;
  return n;
}

// Decodes with liblhasa, as lhasa itself does.
std::string Decompress(std::string_view compressed, std::size_t size) {
  Input input{compressed};
  char method[] = "-lh5-";
  LHADecoder* decoder =
      lha_decoder_new(lha_decoder_for_name(method), ReadInput, &input, size);
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = lha_decoder_read(decoder, reinterpret_cast<std::uint8_t*>(buffer),
                                            sizeof buffer)) > 0;) {
    out.append(buffer, n);
  }
  lha_decoder_free(decoder);
  return out;
}

std::string Repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(Lh5EncoderTest, WhatItWritesDecodesToTheInput) {
  const std::string random_8192 = test::RandomBytes(8192, 1);
  const std::string random_8193 = test::RandomBytes(8193, 2);
  struct Case {
    std::string name;
    std::string data;
  };
  const Case cases[] = {
      {"one byte", "x"},
      {"three bytes", "abc"},
      {"a short repeat", "abcabcabcabcabc"},
      {"zeros", std::string(1 << 20, '\0')},
      {"random", test::RandomBytes(200000, 3)},
      // More literals than one block holds.
      {"random over a block", test::RandomBytes(140000, 4)},
      {"text", test::CompressibleBytes(1 << 20, 5)},
      // Repeats exactly one window back, and one byte further than the window reaches.
      {"window distance", Repeated(random_8192, 4)},
      {"past the window", Repeated(random_8193, 4)},
      {"two symbols", Repeated("ab", 50000)},
  };
  for (const Case& c : cases) {
    const std::string compressed = Compress(c.data);
    EXPECT_EQ(Decompress(compressed, c.data.size()), c.data) << c.name;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{255}}) {
      if (c.data.size() > 20000) continue;
      EXPECT_EQ(Compress(c.data, piece), compressed) << c.name << " fed by " << piece;
    }
  }
}

TEST(Lh5EncoderTest, CompressesRepeatsWell) {
  const std::string text = test::CompressibleBytes(1 << 20, 6);
  EXPECT_LT(Compress(text).size(), text.size() / 3);
  EXPECT_LT(Compress(std::string(1 << 20, 'z')).size(), 8000u);
  // A repeat at exactly the window's distance is found.
  const std::string twice = Repeated(test::RandomBytes(8192, 7), 2);
  EXPECT_LT(Compress(twice).size(), 8192u + 1000u);
}

TEST(Lh5EncoderTest, EmptyInputGivesNoBytes) { EXPECT_EQ(Compress(""), ""); }

TEST(Lh5EncoderTest, OutputFailureStopsTheEncoder) {
  Lh5Encoder encoder([](std::string_view) { return false; });
  encoder.Write(test::RandomBytes(600000, 8));
  EXPECT_FALSE(encoder.Finish());
}

TEST(Lh5HuffmanTest, LengthsAreLimitedAndComplete) {
  // Fibonacci counts make a Huffman tree as deep as there are symbols.
  std::vector<std::uint32_t> freq(40, 0);
  std::uint32_t a = 1;
  std::uint32_t b = 1;
  for (std::size_t i = 0; i < 30; ++i) {
    freq[i + 5] = a;
    a = std::exchange(b, a + b);
  }
  const std::vector<std::uint8_t> lengths = HuffmanLengths(freq, 16);
  double kraft = 0;
  for (std::size_t i = 0; i < freq.size(); ++i) {
    EXPECT_EQ(lengths[i] == 0, freq[i] == 0) << i;
    EXPECT_LE(lengths[i], 16) << i;
    if (lengths[i] != 0) kraft += 1.0 / static_cast<double>(1u << lengths[i]);
    if (i > 5 && freq[i] != 0) {
      EXPECT_LE(lengths[i], lengths[i - 1]) << i;  // the more frequent, the shorter
    }
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0);

  // Canonical codes: prefix-free, shorter codes first.
  const std::vector<std::uint16_t> codes = HuffmanCodes(lengths);
  for (std::size_t i = 0; i < freq.size(); ++i) {
    for (std::size_t j = 0; j < freq.size(); ++j) {
      if (i == j || lengths[i] == 0 || lengths[j] == 0 || lengths[i] > lengths[j]) continue;
      EXPECT_NE(codes[j] >> (lengths[j] - lengths[i]), codes[i]) << i << " prefixes " << j;
    }
  }
}

TEST(Lh5HuffmanTest, OneSymbolGetsNoCode) {
  std::vector<std::uint32_t> freq(10, 0);
  freq[4] = 99;
  for (const std::uint8_t length : HuffmanLengths(freq, 16)) EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace kovalt
