// Reading the entry headers of an LZH archive (levels 0, 1 and 2) from a file, every length
// bounded by the bytes the file holds.
#pragma once

#include <cstdint>
#include <string>

#include "core/backends/lzh/lzh_entry.h"

namespace kovalt {

enum class LzhHeaderRead {
  kEntry,    // entry filled
  kEnd,      // the end marker (a 0 byte) or the end of the file
  kDamaged,  // error holds why
};

// Reads the header at offset of the archive open as fd, file_size bytes long.
LzhHeaderRead ReadLzhHeader(int fd, std::uint64_t file_size, std::uint64_t offset,
                            LzhEntry& entry, std::string& error);

// Reads up to length bytes at offset into out (fewer at the end of the file). False on a read
// error.
bool ReadLzhBytes(int fd, std::uint64_t offset, std::size_t length, std::string& out);

}  // namespace kovalt
