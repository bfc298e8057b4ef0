/*
 * Writes LZH entries with level-2 headers at offsets the caller picks, always through pwrite. For
 * a file, the header is first built with zero sizes and CRC only to learn its length. The source
 * is then streamed through Lh5Encoder into the bytes after it, or copied there as -lh0- when
 * compression does not shrink it. The header is rebuilt and written last; both builds have the
 * same length because only fixed-width fields change between them.
 */
#include "core/backends/lzh/lzh_entry_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/backends/lzh/lh5_encoder.h"
#include "core/backends/lzh/lzh_crc.h"
#include "core/base/little_endian.h"
#include "core/base/path_join.h"

namespace kovalt {
namespace {

// Fixed part before the first extension's data: 2 total size, 5 method, 4 + 4 sizes, 4 time, 1
// attribute, 1 level, 2 CRC, 1 OS, 2 first extension size. Each extension adds its data plus 3:
// its type byte and the size of the next extension.
constexpr std::size_t kBaseSize = 26;
constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::size_t kWriteBlock = 256 * 1024;
constexpr char kOsMsDos = 'M';

template <typename T>
void Append(std::string& out, T value) {
  char bytes[sizeof(T)];
  PutLe(bytes, value);
  out.append(bytes, sizeof(T));
}

// Reads up to length bytes at offset; returns how many, or -1 with errno set.
ssize_t PreadSome(int fd, char* buffer, std::size_t length, std::uint64_t offset) {
  while (true) {
    const ssize_t n = ::pread(fd, buffer, length, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

LzhStatus Fail(std::string_view relative_path, const std::string& why) {
  return LzhStatus::Fail("LZH: \"" + std::string(relative_path) + "\": " + why);
}

LzhEntry EntryOf(const LzhHeaderFields& fields, std::string_view relative_path,
                 std::uint64_t offset, std::size_t header_size) {
  LzhEntry entry;
  entry.name = std::string(WithoutLeadingSeparator(relative_path));
  entry.relative_path = LzhRelativePath(entry.name);
  entry.folder = fields.method == "-lhd-";
  entry.size = fields.size;
  entry.compressed_size = fields.compressed_size;
  entry.time = fields.time;
  entry.attributes = fields.attributes;
  entry.method = fields.method;
  entry.header_level = 2;
  entry.crc = fields.crc;
  entry.header_offset = offset;
  entry.data_offset = offset + header_size;
  return entry;
}

}  // namespace

// Loops over partial writes and retries on EINTR; a write of 0 bytes becomes EIO so the loop
// cannot spin without progress.
int PwriteAll(int fd, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? EIO : errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

LzhStatus BuildLzhHeader(const LzhHeaderFields& fields, std::string& header) {
  // No 64-bit size extension is written, so sizes must fit the 32-bit base fields.
  if (fields.size > 0xFFFFFFFFu || fields.compressed_size > 0xFFFFFFFFu) {
    return LzhStatus::Fail("LZH: a file of 4 GiB or more cannot be stored");
  }
  // Extension headers: the header CRC first, as LHA writes it, then the names and attributes.
  std::vector<std::pair<std::uint8_t, std::string>> extensions;
  // Two zero bytes reserve the header CRC; it is computed with them still zero and then stored in
  // place, which is how the reader checks it.
  extensions.emplace_back(0x00, std::string(2, '\0'));
  if (!fields.name.name.empty()) extensions.emplace_back(0x01, fields.name.name);
  if (!fields.name.folder.empty()) extensions.emplace_back(0x02, fields.name.folder);
  std::string attributes;
  Append<std::uint16_t>(attributes, fields.attributes);
  extensions.emplace_back(0x40, attributes);
  // A total whose low byte is 0 would read as the end of the archive. Padding after the last
  // extension is skipped by some readers and not by others (7z); an empty comment extension
  // makes the header three bytes longer for every reader alike.
  std::size_t total = kBaseSize;
  // Example: a 10-byte name, a 5-byte folder and the attributes give 26 + 13 + 8 + 5 = 52; a total
  // of 256 would get the empty extension and become 259.
  for (const auto& extension : extensions) total += extension.second.size() + 3;
  if ((total & 0xFF) == 0) extensions.emplace_back(0x3F, std::string());

  header.clear();
  Append<std::uint16_t>(header, 0);  // total size, set below
  header += fields.method.substr(0, 5);
  Append(header, static_cast<std::uint32_t>(fields.compressed_size));
  Append(header, static_cast<std::uint32_t>(fields.size));
  // Times before 1970 become 0, and times past what the 32-bit field holds become 0xFFFFFFFF.
  Append(header, static_cast<std::uint32_t>(std::clamp<std::int64_t>(fields.time, 0, 0xFFFFFFFF)));
  // The base attribute byte is fixed at 0x20, and the real attributes go in extension 0x40; the
  // level byte, 2, follows.
  header += '\x20';
  header += '\x02';
  Append(header, fields.crc);
  header += kOsMsDos;
  std::size_t crc_at = 0;
  for (const auto& [type, data] : extensions) {
    if (data.size() > 0xFFFF - 3) return LzhStatus::Fail("LZH: the name is too long");
    Append(header, static_cast<std::uint16_t>(data.size() + 3));
    // header.size() is now the offset of the type byte, so +1 is where the two CRC bytes go.
    if (type == 0x00) crc_at = header.size() + 1;
    header += static_cast<char>(type);
    header += data;
  }
  Append<std::uint16_t>(header, 0);
  if (header.size() > 0xFFFF) return LzhStatus::Fail("LZH: the name is too long");
  PutLe(header.data(), static_cast<std::uint16_t>(header.size()));
  // Computed over the whole header, total size included, while the CRC field is still zero.
  PutLe(header.data() + crc_at, LzhCrc16(header));
  return {};
}

LzhStatus WriteLzhFileEntry(int out_fd, std::uint64_t offset, int source_fd,
                            std::string_view relative_path, std::int64_t time,
                            std::uint16_t attributes, LzhEntry& written) {
  LzhHeaderFields fields;
  fields.method = "-lh5-";
  fields.time = time;
  fields.attributes = attributes;
  LzhStatus status = EncodeLzhName(relative_path, false, fields.name);
  if (!status.Ok()) return status;
  std::string header;
  status = BuildLzhHeader(fields, header);
  if (!status.Ok()) return status;
  const std::uint64_t data_offset = offset + header.size();

  int write_error = 0;
  std::uint64_t compressed = 0;
  std::string pending;
  // compressed advances even when the write fails; write_error keeps the failure for the check
  // after the loop.
  auto put = [&](std::string_view bytes) {
    write_error = PwriteAll(out_fd, data_offset + compressed, bytes);
    compressed += bytes.size();
    return write_error == 0;
  };
  // Output gathers in pending and is written once it reaches kWriteBlock; the sink returns false
  // only when that write fails.
  Lh5Encoder encoder([&](std::string_view bytes) {
    pending += bytes;
    if (pending.size() < kWriteBlock) return true;
    const bool ok = put(pending);
    pending.clear();
    return ok;
  });
  // Not cleared first: every use reads into it before it looks at it.
  const auto storage = std::make_unique_for_overwrite<char[]>(kReadBlock);
  const std::span<char> buffer(storage.get(), kReadBlock);
  std::uint64_t size = 0;
  std::uint16_t crc = 0;
  // Reads the source by offset, with size as the next one, and builds the CRC of the uncompressed
  // bytes; a 0-byte read ends the input.
  while (true) {
    const ssize_t n = PreadSome(source_fd, buffer.data(), buffer.size(), size);
    if (n < 0) return Fail(relative_path, std::string("cannot be read: ") + std::strerror(errno));
    if (n == 0) break;
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
    size += bytes.size();
    if (size > 0xFFFFFFFFu) return Fail(relative_path, "a file of 4 GiB or more cannot be stored");
    crc = LzhCrc16(bytes, crc);
    if (!encoder.Write(bytes)) break;
  }
  // The rest of pending is written only when Finish succeeds; any write failure is reported just
  // below.
  if (encoder.Finish() && !pending.empty()) put(pending);
  if (write_error != 0) {
    return Fail(relative_path, std::string("cannot be written: ") + std::strerror(write_error));
  }

  // Example: an empty file has size 0, so this always holds for it and it is stored as -lh0- with
  // no data.
  if (compressed >= size) {
    // Compressing did not help: the file is stored as it is, read once more.
    fields.method = "-lh0-";
    std::uint64_t copied = 0;
    std::uint16_t copy_crc = 0;
    // The copy overwrites the compressed bytes from data_offset on; encoder output past size stays
    // for the caller to cut.
    while (copied < size) {
      const auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlock, size - copied));
      const ssize_t n = PreadSome(source_fd, buffer.data(), want, copied);
      if (n < 0) return Fail(relative_path, std::string("cannot be read: ") + std::strerror(errno));
      if (n == 0) break;
      const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
      copy_crc = LzhCrc16(bytes, copy_crc);
      write_error = PwriteAll(out_fd, data_offset + copied, bytes);
      if (write_error != 0) {
        return Fail(relative_path, std::string("cannot be written: ") + std::strerror(write_error));
      }
      copied += bytes.size();
    }
    // A different length or CRC on this second pass means the header would not match the copied
    // data.
    if (copied != size || copy_crc != crc) return Fail(relative_path, "changed while it was read");
    compressed = size;
  }
  fields.compressed_size = compressed;
  fields.size = size;
  fields.crc = crc;
  status = BuildLzhHeader(fields, header);
  if (!status.Ok()) return status;
  write_error = PwriteAll(out_fd, offset, header);
  if (write_error != 0) {
    return Fail(relative_path, std::string("cannot be written: ") + std::strerror(write_error));
  }
  written = EntryOf(fields, relative_path, offset, header.size());
  return {};
}

// A folder has no data: sizes and CRC stay 0 and only the header is written.
LzhStatus WriteLzhFolderEntry(int out_fd, std::uint64_t offset, std::string_view relative_path,
                              std::int64_t time, std::uint16_t attributes, LzhEntry& written) {
  LzhHeaderFields fields;
  fields.method = "-lhd-";
  fields.time = time;
  fields.attributes = attributes;
  LzhStatus status = EncodeLzhName(relative_path, true, fields.name);
  if (!status.Ok()) return status;
  std::string header;
  status = BuildLzhHeader(fields, header);
  if (!status.Ok()) return status;
  const int write_error = PwriteAll(out_fd, offset, header);
  if (write_error != 0) {
    return Fail(relative_path, std::string("cannot be written: ") + std::strerror(write_error));
  }
  written = EntryOf(fields, relative_path, offset, header.size());
  return {};
}

}  // namespace kovalt
