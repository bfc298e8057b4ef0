#include "core/archive/zip64_end.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "core/archive/zip_bytes.h"
#include "core/archive/zip_handles.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

// ZIP 4.5: the first version with ZIP64 records.
constexpr std::uint16_t kZip64Version = 45;

bool WriteAt(int fd, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

bool CompleteZip64End(const std::string& path) {
  fs::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0) return false;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // The writer leaves no archive comment: the end record is the file's last 22 bytes.
  std::string end;
  if (size < kEndSize || !ReadAt(fd.Get(), size - kEndSize, kEndSize, end) ||
      ZipLe(end, 0, 4) != kEndSignature || ZipLe(end, 20, 2) != 0) {
    return false;
  }
  if (ZipLe(end, 10, 2) != kZip64Mark16) return true;
  const std::uint64_t end_pos = size - kEndSize;
  std::string locator;
  if (end_pos >= kZip64LocatorSize &&
      ReadAt(fd.Get(), end_pos - kZip64LocatorSize, kZip64LocatorSize, locator) &&
      ZipLe(locator, 0, 4) == kZip64LocatorSignature) {
    return true;  // minizip wrote them (a directory past 4 GiB)
  }
  const std::uint64_t directory_size = ZipLe(end, 12, 4);
  const std::uint64_t directory_offset = ZipLe(end, 16, 4);
  if (directory_offset + directory_size != end_pos) return false;
  std::string directory;
  if (!ReadAt(fd.Get(), directory_offset, static_cast<std::size_t>(directory_size), directory)) {
    return false;
  }
  std::uint64_t count = 0;
  for (std::size_t at = 0; at < directory.size(); ++count) {
    if (directory.size() - at < kCentralHeaderSize ||
        ZipLe(directory, at, 4) != kCentralHeaderSignature) {
      return false;
    }
    at += kCentralHeaderSize + ZipLe(directory, at + 28, 2) + ZipLe(directory, at + 30, 2) +
          ZipLe(directory, at + 32, 2);
  }

  std::string tail;
  PutZipLe(tail, kZip64EndSignature, 4);
  PutZipLe(tail, kZip64EndSize - 12, 8);  // the record's size after this field
  PutZipLe(tail, kZip64Version, 2);       // made by
  PutZipLe(tail, kZip64Version, 2);       // needed to extract
  PutZipLe(tail, 0, 4);                   // this disk
  PutZipLe(tail, 0, 4);                   // the disk where the directory starts
  PutZipLe(tail, count, 8);               // entries on this disk
  PutZipLe(tail, count, 8);               // entries in all
  PutZipLe(tail, directory_size, 8);
  PutZipLe(tail, directory_offset, 8);
  PutZipLe(tail, kZip64LocatorSignature, 4);
  PutZipLe(tail, 0, 4);                   // the disk of the ZIP64 end record
  PutZipLe(tail, end_pos, 8);             // where the ZIP64 end record is
  PutZipLe(tail, 1, 4);                   // disks in all
  tail += end;  // its counts stay 0xFFFF: "see the ZIP64 record"
  return WriteAt(fd.Get(), end_pos, tail);
}

}  // namespace kovalt
