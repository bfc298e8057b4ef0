// Test support for the LZH tests (the archive tools are started as the ZIP tests start them):
// reading an entry whole, finding an entry, and test data of a chosen kind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/backends/lzh/lzh_reader.h"
#include "core/archive/zip_test_support.h"  // RunTool, ReadBytes, WriteBytes
#include "core/backends/lzh/lzh_rewriter.h"

namespace kovalt::test {

inline std::filesystem::path LzhData(std::string_view name) {
  const char* root = std::getenv("KOVALT_TEST_DATA");
  return std::filesystem::path(root != nullptr ? root : "tests/data") / "lzh" / name;
}

// The data of a file entry, or the error text prefixed by "ERROR: ".
inline std::string EntryData(const LzhReader& reader, const LzhEntry& entry) {
  std::string data;
  const LzhStatus status = reader.Extract(entry, [&](std::string_view bytes) {
    data += bytes;
    return true;
  });
  return status.Ok() ? data : "ERROR: " + status.error;
}

inline const LzhEntry* FindEntry(const LzhReader& reader, std::string_view relative_path) {
  for (const LzhEntry& entry : reader.Entries()) {
    if (entry.relative_path == relative_path) return &entry;
  }
  return nullptr;
}

inline std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Text-like data with repeats near and far, as logs and sources have.
inline std::string CompressibleBytes(std::size_t size, unsigned seed) {
  static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta\n", "日本語 ",
                                       "sync ", "folder ", "archive ", "0123456789 ", "\t"};
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) {
    bytes += kWords[random() % 10];
    if (random() % 50 == 0) bytes += std::to_string(random());
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace kovalt::test
