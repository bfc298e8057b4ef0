/*
 * Parses the entry header found at one offset of an LZH archive, for levels 0, 1 and 2, into an
 * LzhEntry. ReadLzhHeader reads the first 26 bytes to find the level and method, then the whole
 * base header. A level-1 entry's extension headers follow its base header and are read one by one
 * from the file, while a level-2 header holds them and is read at once. TakeExtension gathers
 * names, attributes, times and 64-bit sizes into Extensions, which replace the base fields once
 * the level-specific parse is done.
 */
#include "core/backends/lzh/lzh_header.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "core/backends/lzh/lzh_crc.h"
#include "core/backends/lzh/lzh_name.h"
#include "core/base/dos_time.h"
#include "core/base/little_endian.h"

namespace kovalt {
namespace {

constexpr std::size_t kLevel01Base = 22;  // bytes before the name
constexpr std::size_t kLevel2Base = 26;
// Level-1 extension headers hold a few names and times; more is a damaged header.
constexpr std::uint64_t kMaxLevel1Extensions = 64 * 1024;
// Seconds from the FILETIME epoch to the Unix one: an 0x41 time in 100 ns units is divided by 10^7
// and this is subtracted.
constexpr std::int64_t kFileTimeTo1970 = 11644473600;

std::uint16_t U16(const std::string& b, std::size_t at) { return GetLe<std::uint16_t>(&b[at]); }
std::uint32_t U32(const std::string& b, std::size_t at) { return GetLe<std::uint32_t>(&b[at]); }

// What the extension headers of one entry say.
struct Extensions {
  LzhNameFields names;
  bool has_attributes = false;
  std::uint16_t attributes = 0;
  bool has_time = false;
  std::int64_t time = 0;
  bool has_sizes = false;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  bool has_header_crc = false;
  std::size_t header_crc_at = 0;  // offset of the CRC field within the header (level 2)
};

// Takes one extension header: type, then its data.
void TakeExtension(std::uint8_t type, std::string_view data, Extensions& ext) {
  // Unknown types, and data too short for its field, are ignored; a repeated 0x01 or 0x02 replaces
  // the earlier one.
  switch (type) {
    case 0x01: ext.names.name = std::string(data); break;
    case 0x02: ext.names.folder = std::string(data); break;
    case 0x44: ext.names.utf16_name = std::string(data); break;
    case 0x45: ext.names.utf16_folder = std::string(data); break;
    case 0x40:
      if (data.size() >= 2) {
        ext.has_attributes = true;
        ext.attributes = GetLe<std::uint16_t>(data.data());
      }
      break;
    case 0x41:  // Windows creation, modification and access times
      // Uses the second of the three times, and only when no time is set yet, while 0x54 replaces
      // any time. Example: 116444736000000000 / 10000000 = 11644473600, which gives 0.
      if (data.size() >= 16 && !ext.has_time) {
        const auto file_time = GetLe<std::uint64_t>(data.data() + 8);
        if (file_time != 0) {
          ext.has_time = true;
          ext.time = static_cast<std::int64_t>(file_time / 10000000) - kFileTimeTo1970;
        }
      }
      break;
    case 0x42:
      // These 64-bit sizes replace both 32-bit base fields after parsing.
      if (data.size() >= 16) {
        ext.has_sizes = true;
        ext.compressed_size = GetLe<std::uint64_t>(data.data());
        ext.size = GetLe<std::uint64_t>(data.data() + 8);
      }
      break;
    case 0x54:  // Unix modification time
      if (data.size() >= 4) {
        ext.has_time = true;
        ext.time = GetLe<std::uint32_t>(data.data());
      }
      break;
    default: break;
  }
}

// Walks the extension headers held in header[at, header.size()), the first next_size long.
bool WalkExtensions(const std::string& header, std::size_t at, std::uint16_t next_size,
                    Extensions& ext) {
  // Each extension is its type, its data and, at its end, the two-byte size of the next one.
  // Example: next_size 5 at 26 has data at 27..28, and the next size is read at 29 once at is 31.
  while (next_size != 0) {
    if (next_size < 3 || header.size() - at < next_size) return false;
    const auto type = static_cast<std::uint8_t>(header[at]);
    // Records where the CRC field sits, so the caller can zero it and verify the CRC.
    if (type == 0x00) {
      ext.has_header_crc = true;
      ext.header_crc_at = at + 1;
    }
    TakeExtension(type, std::string_view(header).substr(at + 1, next_size - 3u), ext);
    at += next_size;
    next_size = U16(header, at - 2);
  }
  return true;
}

LzhHeaderRead Damaged(std::string& error, std::uint64_t offset, const std::string& why) {
  error = "LZH: damaged header at offset " + std::to_string(offset) + ": " + why;
  return LzhHeaderRead::kDamaged;
}

}  // namespace

// Fails only on a read error; at the end of the file it returns true with out shortened, so
// callers compare the size they need.
bool ReadLzhBytes(int fd, std::uint64_t offset, std::size_t length, std::string& out) {
  out.resize(length);
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

LzhHeaderRead ReadLzhHeader(int fd, std::uint64_t file_size, std::uint64_t offset,
                            LzhEntry& entry, std::string& error) {
  entry = {};
  entry.header_offset = offset;
  if (offset >= file_size) return LzhHeaderRead::kEnd;
  std::string head;
  if (!ReadLzhBytes(fd, offset, kLevel2Base, head)) {
    return Damaged(error, offset, "cannot be read");
  }
  // A first byte of 0 ends the archive: it would be a level-0/1 header length or the low byte of a
  // level-2 total size, which the writer never lets be 0.
  if (static_cast<std::uint8_t>(head[0]) == 0) return LzhHeaderRead::kEnd;
  if (head.size() < kLevel01Base + 2) return Damaged(error, offset, "the archive ends inside it");
  if (head[2] != '-' || head[6] != '-') return Damaged(error, offset, "no method name");
  entry.method = head.substr(2, 5);
  entry.header_level = static_cast<std::uint8_t>(head[20]);

  Extensions ext;
  std::uint64_t data_offset = 0;
  std::uint64_t compressed = U32(head, 7);
  entry.size = U32(head, 11);
  std::string header;
  if (entry.header_level == 0 || entry.header_level == 1) {
    // The first byte of a level-0/1 header counts the bytes after the first two.
    const std::size_t base_size = static_cast<std::uint8_t>(head[0]) + 2u;
    if (!ReadLzhBytes(fd, offset, base_size, header) || header.size() < base_size) {
      return Damaged(error, offset, "the archive ends inside it");
    }
    // The checksum is the byte sum, mod 256, of everything after the first two bytes, compared
    // with byte 1.
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i < base_size; ++i) sum = static_cast<std::uint8_t>(sum + header[i]);
    if (sum != static_cast<std::uint8_t>(header[1])) return Damaged(error, offset, "bad checksum");
    const std::size_t name_length = static_cast<std::uint8_t>(header[21]);
    const std::size_t crc_at = kLevel01Base + name_length;
    // After the name come the CRC and, for level 1, the OS byte and the two-byte first extension
    // size: 5 bytes instead of 2.
    const std::size_t needed = crc_at + (entry.header_level == 1 ? 5 : 2);
    if (needed > base_size) return Damaged(error, offset, "the name does not fit");
    ext.names.name = header.substr(kLevel01Base, name_length);
    entry.crc = U16(header, crc_at);
    entry.time = TimeOfDosDateTime(U32(header, 15));
    entry.attributes = static_cast<std::uint8_t>(header[19]);
    data_offset = offset + base_size;
    if (entry.header_level == 0) {
      // LHa for Unix adds its own block: 'U', a version byte, then the Unix time.
      if (base_size >= crc_at + 8 && header[crc_at + 2] == 'U') {
        ext.names.unix_origin = true;
        ext.has_time = true;
        ext.time = U32(header, crc_at + 4);
      }
    } else {
      ext.names.unix_origin = header[crc_at + 2] == 'U';
      // Level-1 extensions lie between the base header and the data, and the compressed size
      // counts them. Example: a field of 1000 with extensions of 20 and 5 bytes leaves 975 bytes
      // of data; the check against compressed keeps the subtraction from wrapping.
      std::uint64_t extensions = 0;
      std::uint16_t next_size = U16(header, base_size - 2);
      while (next_size != 0) {
        extensions += next_size;
        if (next_size < 3 || extensions > kMaxLevel1Extensions || extensions > compressed) {
          return Damaged(error, offset, "bad extension headers");
        }
        std::string block;
        if (!ReadLzhBytes(fd, data_offset, next_size, block) || block.size() < next_size) {
          return Damaged(error, offset, "the archive ends inside it");
        }
        TakeExtension(static_cast<std::uint8_t>(block[0]),
                      std::string_view(block).substr(1, next_size - 3u), ext);
        data_offset += next_size;
        next_size = U16(block, block.size() - 2);
      }
      compressed -= extensions;
    }
  } else if (entry.header_level == 2) {
    // The first two bytes of a level-2 header are its whole length.
    const std::size_t header_size = U16(head, 0);
    if (header_size < kLevel2Base) return Damaged(error, offset, "too short");
    if (!ReadLzhBytes(fd, offset, header_size, header) || header.size() < header_size) {
      return Damaged(error, offset, "the archive ends inside it");
    }
    entry.time = U32(header, 15);
    entry.crc = U16(header, 21);
    ext.names.unix_origin = header[23] == 'U';
    if (!WalkExtensions(header, kLevel2Base, U16(header, 24), ext)) {
      return Damaged(error, offset, "bad extension headers");
    }
    if (ext.has_header_crc) {
      if (ext.header_crc_at + 2 > header.size()) return Damaged(error, offset, "bad header CRC");
      const std::uint16_t stored = U16(header, ext.header_crc_at);
      // Zeroed before computing, as the field was when the CRC was made.
      header[ext.header_crc_at] = header[ext.header_crc_at + 1] = 0;
      if (LzhCrc16(header) != stored) return Damaged(error, offset, "bad header CRC");
    }
    // Level-2 entries default to 0x20, and folders to 0x10 below, unless extension 0x40 gives the
    // attributes.
    entry.attributes = 0x20;
    data_offset = offset + header_size;
  } else {
    return Damaged(error, offset, "header level " + std::to_string(entry.header_level) +
                                      " is not supported");
  }

  if (ext.has_sizes) {
    compressed = ext.compressed_size;
    entry.size = ext.size;
  }
  if (ext.has_time) entry.time = ext.time;
  if (ext.has_attributes) entry.attributes = ext.attributes;
  entry.folder = entry.method == "-lhd-";
  if (entry.folder && !ext.has_attributes && entry.header_level == 2) entry.attributes = 0x10;
  entry.compressed_size = compressed;
  entry.data_offset = data_offset;
  entry.name = DecodeLzhName(ext.names);
  entry.relative_path = LzhRelativePath(entry.name);
  // data_offset is compared first, so file_size - data_offset cannot wrap.
  if (data_offset > file_size || file_size - data_offset < compressed) {
    return Damaged(error, offset, "the archive ends inside the data of \"" + entry.name + "\"");
  }
  return LzhHeaderRead::kEntry;
}

}  // namespace kovalt
