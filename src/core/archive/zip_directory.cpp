#include "core/archive/zip_directory.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/archive/dos_time.h"
#include "core/archive/zip_extra_field.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

constexpr std::size_t kFieldBuffer = 65536;      // a 16-bit length always fits
constexpr std::size_t kDataChunk = 256 * 1024;
constexpr std::uint16_t kEncryptedFlag = 0x0001;

unzFile Unz(const UnzipHandle& archive) { return archive.Get(); }

}  // namespace

std::string EntryNameForLog(const ZipEntry& entry) {
  if (entry.place.problem != NameProblem::kBadText) {
    const StoredName name{entry.stored_name, entry.flags,
                          static_cast<std::uint8_t>(entry.version_made_by >> 8), {}};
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
  constexpr std::size_t kEndRecord = 22;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char record[kEndRecord];
  const bool read = std::fread(record, 1, kEndRecord, file) == kEndRecord;
  const bool more = read && std::fseek(file, 0, SEEK_END) == 0;
  const long size = more ? std::ftell(file) : -1;
  std::fclose(file);
  if (!read) return false;
  const auto field = [&](std::size_t at) { return record[at] | record[at + 1] << 8; };
  return record[0] == 'P' && record[1] == 'K' && record[2] == 5 && record[3] == 6 &&
         field(8) == 0 && field(10) == 0 && size == static_cast<long>(kEndRecord) + field(20);
}

ZipStatus ReadZipDirectory(const UnzipHandle& archive, std::vector<ZipEntry>& entries) {
  entries.clear();
  unz_global_info64 global{};
  if (!archive || ::unzGetGlobalInfo64(Unz(archive), &global) != UNZ_OK) {
    return ZipStatus::kDamaged;
  }
  if (global.number_entry == 0) return ZipStatus::kOk;
  if (::unzGoToFirstFile(Unz(archive)) != UNZ_OK) return ZipStatus::kDamaged;

  // The count comes from the archive: reserve no more than a small archive could hold; a
  // count beyond the records really there ends in kDamaged below.
  entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(global.number_entry, 4096)));
  std::unique_ptr<char[]> name(new char[kFieldBuffer + 1]);
  std::unique_ptr<char[]> extra(new char[kFieldBuffer]);
  for (std::uint64_t i = 0; i < global.number_entry; ++i) {
    if (i != 0 && ::unzGoToNextFile(Unz(archive)) != UNZ_OK) return ZipStatus::kDamaged;
    unz_file_info64 info{};
    if (::unzGetCurrentFileInfo64(Unz(archive), &info, name.get(), kFieldBuffer, extra.get(),
                                  kFieldBuffer, nullptr, 0) != UNZ_OK) {
      return ZipStatus::kDamaged;
    }
    unz64_file_pos position{};
    if (::unzGetFilePos64(Unz(archive), &position) != UNZ_OK) return ZipStatus::kDamaged;

    ZipEntry entry;
    entry.stored_name.assign(name.get(), std::min<std::size_t>(info.size_filename, kFieldBuffer));
    const std::string_view extra_field(
        extra.get(), std::min<std::size_t>(info.size_file_extra, kFieldBuffer));
    entry.flags = static_cast<std::uint16_t>(info.flag);
    entry.method = static_cast<std::uint16_t>(info.compression_method);
    entry.version_made_by = static_cast<std::uint16_t>(info.version);
    entry.dos_time = static_cast<std::uint32_t>(info.dosDate);
    entry.crc = static_cast<std::uint32_t>(info.crc);
    entry.size = info.uncompressed_size;
    entry.compressed_size = info.compressed_size;
    entry.directory_offset = position.pos_in_zip_directory;
    entry.number = position.num_of_file;
    const std::optional<std::int64_t> stamp = ModificationTimeOfExtra(extra_field);
    entry.time = stamp ? *stamp : TimeOfDosDateTime(entry.dos_time);

    const StoredName stored{entry.stored_name, entry.flags,
                            static_cast<std::uint8_t>(entry.version_made_by >> 8), extra_field};
    if (const std::optional<std::string> decoded = EntryNameText(stored)) {
      entry.place = ParseEntryName(*decoded);
    } else {
      entry.place.problem = NameProblem::kBadText;
    }
    entries.push_back(std::move(entry));
  }
  return ZipStatus::kOk;
}

bool GoToEntry(const UnzipHandle& archive, const ZipEntry& entry) {
  unz64_file_pos position{entry.directory_offset, entry.number};
  return archive && ::unzGoToFilePos64(Unz(archive), &position) == UNZ_OK;
}

ZipStatus ReadEntryData(const UnzipHandle& archive, const ZipEntry& entry,
                        const ZipChunkSink& sink, const std::atomic<int>* stop) {
  if ((entry.flags & kEncryptedFlag) != 0) return ZipStatus::kEncrypted;
  if (entry.method != 0 && entry.method != Z_DEFLATED) return ZipStatus::kUnsupportedMethod;
  if (!GoToEntry(archive, entry)) return ZipStatus::kDamaged;
  if (::unzOpenCurrentFile(Unz(archive)) != UNZ_OK) return ZipStatus::kDamaged;

  std::unique_ptr<char[]> buffer(new char[kDataChunk]);
  std::uint64_t total = 0;
  ZipStatus status = ZipStatus::kOk;
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed) != 0) {
      status = ZipStatus::kStopped;
      break;
    }
    // Never ask for more than one byte past what is still declared.
    const std::uint64_t left = entry.size - total;
    const auto want = static_cast<unsigned>(
        std::min<std::uint64_t>(kDataChunk, left == UINT64_MAX ? left : left + 1));
    const int n = ::unzReadCurrentFile(Unz(archive), buffer.get(), want);
    if (n < 0) {
      status = ZipStatus::kDamaged;
      break;
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (total > entry.size) {
      status = ZipStatus::kTooLong;
      break;
    }
    if (!sink(std::string_view(buffer.get(), static_cast<std::size_t>(n)))) {
      status = ZipStatus::kCannotWrite;
      break;
    }
  }
  const int closed = ::unzCloseCurrentFile(Unz(archive));
  if (status != ZipStatus::kOk) return status;
  if (total != entry.size) return ZipStatus::kTruncated;
  if (closed == UNZ_CRCERROR) return ZipStatus::kCrcMismatch;
  return closed == UNZ_OK ? ZipStatus::kOk : ZipStatus::kDamaged;
}

}  // namespace kovalt
