// One entry of an LZH archive as the reader lists it, and the result of an LZH operation.
#pragma once

#include <cstdint>
#include <string>

namespace kovalt {

// Success, or a failure with a text for the log.
struct LzhStatus {
  std::string error;  // empty on success

  bool Ok() const { return error.empty(); }
  static LzhStatus Fail(std::string text) { return LzhStatus{std::move(text)}; }
};

struct LzhEntry {
  // The stored name decoded to UTF-8 with '/' between components, as the archive holds it (a
  // leading '/', "..", a drive letter, NUL are kept: IsSafeLzhName tells whether it may be
  // used).
  std::string name;
  // Kovalt's form of the name: "name" in the root, "/sub/name" deeper; empty, "." and leading
  // separators dropped. Empty for a name without a component.
  std::string relative_path;
  bool folder = false;  // a -lhd- entry
  std::uint64_t size = 0;
  std::uint64_t compressed_size = 0;
  std::int64_t time = 0;  // seconds since 1970 UTC; 0 unknown
  std::uint16_t attributes = 0;  // MS-DOS attributes
  std::string method;            // "-lh5-", "-lhd-", ...
  int header_level = 0;
  std::uint16_t crc = 0;  // CRC-16 of the uncompressed data
  std::uint64_t header_offset = 0;
  std::uint64_t data_offset = 0;  // where the header ends and the compressed data begins
};

}  // namespace kovalt
