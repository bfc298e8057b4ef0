// Writes one entry of an LZH archive: a level-2 header (Unix time, CRC-16, the name in CP932
// with its folder in extension 0x02, MS-DOS attributes in extension 0x40) and the data,
// compressed with -lh5- or stored with -lh0- when compressing does not shrink it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/backends/lzh/lzh_entry.h"
#include "core/backends/lzh/lzh_name.h"

namespace kovalt {

// What a new entry's header says besides its data.
struct LzhHeaderFields {
  std::string method;  // "-lh5-", "-lh0-", "-lhd-"
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::int64_t time = 0;
  std::uint16_t crc = 0;
  std::uint16_t attributes = 0;
  EncodedLzhName name;
};

// Returns the level-2 header of fields. Fails when a size does not fit 32 bits or the names
// make the header longer than 65535 bytes.
LzhStatus BuildLzhHeader(const LzhHeaderFields& fields, std::string& header);

// Writes a file entry at offset of out_fd with the data of source_fd, read from its start with
// pread (a regular file). written receives the entry as it now stands in out_fd; its end is
// written.data_offset + written.compressed_size. Bytes past that end may be left from the
// compression and are the caller's to cut or overwrite.
LzhStatus WriteLzhFileEntry(int out_fd, std::uint64_t offset, int source_fd,
                            std::string_view relative_path, std::int64_t time,
                            std::uint16_t attributes, LzhEntry& written);

// Writes a -lhd- entry for a folder record at offset of out_fd.
LzhStatus WriteLzhFolderEntry(int out_fd, std::uint64_t offset, std::string_view relative_path,
                              std::int64_t time, std::uint16_t attributes, LzhEntry& written);

// Writes all of bytes at offset of fd. Returns 0 or the errno of the failure.
int PwriteAll(int fd, std::uint64_t offset, std::string_view bytes);

}  // namespace kovalt
