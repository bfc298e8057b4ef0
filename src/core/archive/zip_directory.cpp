/*
 * Reads a ZIP archive's central directory into ZipEntry values, and also provides log text for
 * entry names and a check for archives without entries. ReadZipDirectory reads the directory in
 * one block at the offset given by the handle's end record. It walks the central headers, taking
 * ZIP64 sizes and offsets and an exact time from the extra fields, and decodes each name into a
 * tree place.
 */
#include "core/archive/zip_directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/archive/zip_bytes.h"
#include "core/archive/zip_extra_field.h"
#include "core/base/dos_time.h"
#include "platform/fs/unique_fd.h"
#include "platform/text/utf.h"

namespace kovalt {

std::string EntryNameForLog(const ZipEntry& entry) {
  // When decoding already failed while the directory was read, it is not tried again.
  if (entry.place.problem != NameProblem::kBadText) {
    const StoredName name{entry.stored_name, entry.flags,
                          static_cast<std::uint8_t>(entry.version_made_by >> 8), entry.extra};
    if (auto decoded = EntryNameText(name)) {
      // A NUL would cut the log line short.
      std::replace(decoded->begin(), decoded->end(), '\0', '?');
      return *decoded;
    }
  }
  std::string shown = text::ToValidUtf8(entry.stored_name);
  std::replace(shown.begin(), shown.end(), '\0', '?');
  return shown;
}

bool IsEmptyZipFile(const std::string& path) {
  // O_NONBLOCK: a FIFO in the archive's place is no archive, and is never waited on.
  const fs::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  std::string record;
  if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !ReadAt(fd.Get(), 0, kEndSize, record)) {
    return false;
  }
  // The end record must sit at offset 0 with both entry counts 0, and the file size must equal 22
  // plus the comment length.
  return ZipLe(record, 0, 4) == kEndSignature && ZipLe(record, 8, 2) == 0 &&
         ZipLe(record, 10, 2) == 0 &&
         static_cast<std::uint64_t>(st.st_size) == kEndSize + ZipLe(record, 20, 2);
}

ZipStatus ReadZipDirectory(const UnzipHandle& archive, std::vector<ZipEntry>& entries) {
  entries.clear();
  if (!archive) return ZipStatus::kDamaged;
  const ZipEnd& end = archive.End();
  std::string directory;
  if (!ReadAt(archive.Fd(), end.base + end.directory_offset,
              static_cast<std::size_t>(end.directory_size), directory)) {
    return ZipStatus::kDamaged;
  }
  // The count comes from the archive: reserve no more than the directory could hold.
  entries.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(end.entries, directory.size() / kCentralHeaderSize)));
  std::size_t at = 0;
  for (std::uint64_t i = 0;; ++i) {
    const bool more =
        directory.size() - at >= 4 && ZipLe(directory, at, 4) == kCentralHeaderSignature;
    // Reading stops after end.entries headers unless the count is saturated and another header
    // follows; a count of 0xFFFF with 70,000 headers yields all 70,000.
    if (i >= end.entries && !(end.count_saturated && more)) break;
    // A directory holding fewer headers than its count is damaged.
    if (!more || directory.size() - at < kCentralHeaderSize) return ZipStatus::kDamaged;
    const std::string_view header(directory.data() + at, kCentralHeaderSize);
    const std::size_t name_size = ZipLe(header, 28, 2);
    const std::size_t extra_size = ZipLe(header, 30, 2);
    const std::size_t comment_size = ZipLe(header, 32, 2);
    if (directory.size() - at - kCentralHeaderSize < name_size + extra_size + comment_size) {
      return ZipStatus::kDamaged;
    }
    ZipEntry entry;
    entry.version_made_by = static_cast<std::uint16_t>(ZipLe(header, 4, 2));
    entry.flags = static_cast<std::uint16_t>(ZipLe(header, 8, 2));
    entry.method = static_cast<std::uint16_t>(ZipLe(header, 10, 2));
    entry.dos_time = static_cast<std::uint32_t>(ZipLe(header, 12, 4));
    entry.crc = static_cast<std::uint32_t>(ZipLe(header, 16, 4));
    entry.internal_attributes = static_cast<std::uint16_t>(ZipLe(header, 36, 2));
    entry.external_attributes = static_cast<std::uint32_t>(ZipLe(header, 38, 4));
    std::size_t field = at + kCentralHeaderSize;
    entry.stored_name = directory.substr(field, name_size);
    entry.extra = directory.substr(field += name_size, extra_size);
    entry.comment = directory.substr(field += extra_size, comment_size);
    at = field + comment_size;

    // The 32-bit fields are the uncompressed size at 24, the compressed size at 20 and the local
    // header offset at 42; ApplyZip64Field may replace them from the central extra field.
    Zip64Values values{ZipLe(header, 24, 4), ZipLe(header, 20, 4), ZipLe(header, 42, 4)};
    ApplyZip64Field(entry.extra, true, values);
    entry.size = values.size;
    entry.compressed_size = values.compressed_size;
    entry.local_offset = values.offset;
    const std::optional<std::int64_t> stamp = ModificationTimeOfExtra(entry.extra);
    entry.time = stamp ? *stamp : TimeOfDosDateTime(entry.dos_time);

    const StoredName stored{entry.stored_name, entry.flags,
                            static_cast<std::uint8_t>(entry.version_made_by >> 8), entry.extra};
    if (const std::optional<std::string> decoded = EntryNameText(stored)) {
      entry.place = ParseEntryName(*decoded);
    } else {
      // An entry whose name cannot be decoded is still kept, marked kBadText, and EntryNameForLog
      // then shows its raw bytes.
      entry.place.problem = NameProblem::kBadText;
    }
    entries.push_back(std::move(entry));
  }
  return ZipStatus::kOk;
}

}  // namespace kovalt
