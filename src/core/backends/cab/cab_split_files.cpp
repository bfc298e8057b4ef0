/*
 * Reads a cabinet's header and file records to collect the records whose folder index marks them
 * as continued from the previous cabinet or into the next. The fixed 36-byte header gives the
 * offset of the file records and their count. The records are read in one pread, up to the most
 * they could span, and then walked one by one, each a 16-byte fixed part followed by a NUL-ended
 * name. A header or record that is cut short gives nullopt.
 */
#include "core/backends/cab/cab_split_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kFileRecordSize = 16;   // before the name
constexpr std::size_t kLongestName = 256;     // with its NUL
constexpr std::uint16_t kContinuedFromPrevious = 0xFFFD;
constexpr std::uint16_t kContinuedToNext = 0xFFFE;
constexpr std::uint16_t kContinuedBothWays = 0xFFFF;

// Little-endian: at[0] is the low byte.
std::uint16_t U16(const unsigned char* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
std::uint32_t U32(const unsigned char* at) {
  return static_cast<std::uint32_t>(U16(at)) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
}

// Reads up to size bytes at offset and stops early at end of file or on an error; buffer keeps
// only what was read, so callers check its size.
bool ReadAt(int fd, std::string& buffer, std::size_t size, off_t offset) {
  buffer.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, buffer.data() + done, size - done,
                                offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  buffer.resize(done);
  return true;
}

}  // namespace

std::optional<CabSplitFiles> ReadCabSplitFiles(const std::string& path) {
  fs::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string header;
  if (!ReadAt(fd.Get(), header, kHeaderSize, 0) || header.size() != kHeaderSize) {
    return std::nullopt;
  }
  const auto* h = reinterpret_cast<const unsigned char*>(header.data());
  const std::uint32_t files_offset = U32(h + 16);
  const std::uint16_t file_count = U16(h + 28);
  // When the records would start at or past the end of the file, only a cabinet that declares no
  // files is accepted, and it gives an empty result.
  if (files_offset >= static_cast<std::uint64_t>(st.st_size)) {
    return file_count == 0 ? std::optional<CabSplitFiles>(CabSplitFiles{}) : std::nullopt;
  }
  // Upper bound on the record bytes: 3 files give 3 * (16 + 256) = 816 bytes, cut to what the file
  // holds past the offset.
  const std::size_t most = static_cast<std::size_t>(file_count) * (kFileRecordSize + kLongestName);
  std::string records;
  ReadAt(fd.Get(), records, std::min<std::uint64_t>(most, st.st_size - files_offset),
         files_offset);

  CabSplitFiles split;
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < file_count; ++i) {
    // at is set to name_end + 1 with name_end inside records, so it never passes records.size()
    // and the subtraction cannot wrap.
    if (records.size() - at < kFileRecordSize) return std::nullopt;
    const auto* r = reinterpret_cast<const unsigned char*>(records.data() + at);
    const std::size_t name_start = at + kFileRecordSize;
    const std::size_t name_end = records.find('\0', name_start);
    if (name_end == std::string::npos) return std::nullopt;
    CabSplitFile file{records.substr(name_start, name_end - name_start), U32(r), U32(r + 4),
                      U16(r + 10), U16(r + 12), U16(r + 14)};
    const std::uint16_t folder = U16(r + 8);
    // 0xFFFF puts a record in both lists; any other folder index belongs to this cabinet alone and
    // is skipped.
    if (folder == kContinuedFromPrevious || folder == kContinuedBothWays) {
      split.from_previous.push_back(file);
    }
    if (folder == kContinuedToNext || folder == kContinuedBothWays) {
      split.to_next.push_back(std::move(file));
    }
    at = name_end + 1;
  }
  return split;
}

}  // namespace kovalt
