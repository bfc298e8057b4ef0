/*
 * Reads the data of one ZIP entry by way of its local header. ReadLocalHeader checks that header
 * against the central directory entry and works out where the data starts. ReadStoredBytes copies
 * the raw stored bytes, and ReadEntryData copies or inflates them, cuts the output at the declared
 * size and checks the length and CRC-32. Every read goes through ForEachChunk, which reads at most
 * kChunk bytes at a time with ReadAt and lets a callback end the loop early with a status. The
 * data offset depends on the local name and extra lengths, so ReadLocalHeader must succeed before
 * any data is read.
 */
#include "core/archive/zip_entry_data.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "core/archive/zip_bytes.h"
#include "core/archive/zip_extra_field.h"

namespace kovalt {
namespace {

// Used both as the read size and as the size of the inflate output buffer.
constexpr std::size_t kChunk = 256 * 1024;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;
constexpr std::uint16_t kDeflated = 8;

// Calls take with runs of the length bytes at offset until it returns a status (kOk: done
// early). Returns that status, kOk at the end, or kDamaged when the file ends first.
template <typename Take>
ZipStatus ForEachChunk(int fd, std::uint64_t offset, std::uint64_t length, Take take) {
  std::string chunk;
  while (length > 0) {
    // For example, a length of 600 KiB is read as 256, 256 and 88 KiB.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk));
    if (!ReadAt(fd, offset, want, chunk)) return ZipStatus::kDamaged;
    // nullopt from take means go on; any status, kOk included, ends the loop and is returned as it
    // is.
    if (const std::optional<ZipStatus> status = take(std::string_view(chunk))) return *status;
    offset += want;
    length -= want;
  }
  return ZipStatus::kOk;
}

// The window bits -MAX_WBITS select raw deflate with no zlib header, which is how ZIP stores it.
// inflateEnd runs only when initialisation succeeded.
struct Inflater {
  z_stream stream{};
  bool ready = ::inflateInit2(&stream, -MAX_WBITS) == Z_OK;
  ~Inflater() {
    if (ready) ::inflateEnd(&stream);
  }
};

}  // namespace

ZipStatus ReadLocalHeader(const UnzipHandle& archive, const ZipEntry& entry, LocalEntry& local) {
  if (!archive) return ZipStatus::kDamaged;
  const std::uint64_t at = archive.End().base + entry.local_offset;
  std::string header;
  if (!ReadAt(archive.Fd(), at, kLocalHeaderSize, header) ||
      ZipLe(header, 0, 4) != kLocalHeaderSignature || ZipLe(header, 8, 2) != entry.method) {
    return ZipStatus::kDamaged;
  }
  const std::size_t name_size = ZipLe(header, 26, 2);
  const std::size_t extra_size = ZipLe(header, 28, 2);
  // The local extra field is read because ZIP64 sizes may be there. The name bytes are skipped.
  if (!ReadAt(archive.Fd(), at + kLocalHeaderSize + name_size, extra_size, local.extra)) {
    return ZipStatus::kDamaged;
  }
  // With a data descriptor, the real CRC and sizes follow the data, so the header's values are not
  // checked.
  if ((ZipLe(header, 6, 2) & kDataDescriptorFlag) == 0) {
    // Sizes the header leaves at 0xFFFFFFFF with no ZIP64 field to give them are not known.
    Zip64Values sizes{ZipLe(header, 22, 4), ZipLe(header, 18, 4), 0};
    ApplyZip64Field(local.extra, false, sizes);
    // A size still at the 32-bit mark after the ZIP64 field is applied goes unchecked.
    if (ZipLe(header, 14, 4) != entry.crc ||
        (sizes.size != kZip64Mark32 && sizes.size != entry.size) ||
        (sizes.compressed_size != kZip64Mark32 &&
         sizes.compressed_size != entry.compressed_size)) {
      return ZipStatus::kDamaged;
    }
  }
  // The data starts after the fixed header, the name and the local extra field.
  local.data_offset = at + kLocalHeaderSize + name_size + extra_size;
  return ZipStatus::kOk;
}

ZipStatus ReadStoredBytes(const UnzipHandle& archive, const ZipEntry& entry,
                          std::uint64_t data_offset, const ZipChunkSink& sink) {
  // Copies compressed_size bytes without decoding them and without a CRC check.
  return ForEachChunk(archive.Fd(), data_offset, entry.compressed_size,
                      [&](std::string_view chunk) -> std::optional<ZipStatus> {
                        if (!sink(chunk)) return ZipStatus::kCannotWrite;
                        return std::nullopt;
                      });
}

ZipStatus ReadEntryData(const UnzipHandle& archive, const ZipEntry& entry,
                        const ZipChunkSink& sink, const std::atomic<int>* stop) {
  if ((entry.flags & kEncryptedFlag) != 0) return ZipStatus::kEncrypted;
  if (entry.method != 0 && entry.method != kDeflated) return ZipStatus::kUnsupportedMethod;
  LocalEntry local;
  // Any failure of the local header is reported as kDamaged.
  if (ReadLocalHeader(archive, entry, local) != ZipStatus::kOk) return ZipStatus::kDamaged;

  // crc32 with a null buffer gives zlib's starting value.
  auto crc = ::crc32(0, nullptr, 0);
  std::uint64_t total = 0;
  // Hands on at most what is still declared; kOk once the declared size is reached.
  const auto emit = [&](const char* bytes, std::size_t n) -> std::optional<ZipStatus> {
    // For example, with size 10, total 8 and n 5, only 2 bytes are passed on. Any surplus in the
    // data is dropped.
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, entry.size - total));
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(n));
    total += n;
    if (n != 0 && !sink(std::string_view(bytes, n))) return ZipStatus::kCannotWrite;
    // Reaching the declared size ends the whole read, even if stored data remains.
    if (total == entry.size) return ZipStatus::kOk;
    return std::nullopt;
  };
  const auto stopped = [stop] {
    // A relaxed load is enough, because the flag orders no other data.
    return stop != nullptr && stop->load(std::memory_order_relaxed) != 0;
  };

  ZipStatus status = ZipStatus::kOk;
  if (entry.method == 0) {
    // If compressed_size is smaller than size, total stays short and the entry ends as kTruncated.
    status = ForEachChunk(archive.Fd(), local.data_offset,
                          std::min(entry.compressed_size, entry.size),
                          [&](std::string_view chunk) -> std::optional<ZipStatus> {
                            if (stopped()) return ZipStatus::kStopped;
                            return emit(chunk.data(), chunk.size());
                          });
  } else {
    Inflater inflater;
    if (!inflater.ready) return ZipStatus::kDamaged;
    z_stream& z = inflater.stream;
    // A single output buffer is reused for every inflate call.
    std::unique_ptr<char[]> out(new char[kChunk]);
    status = ForEachChunk(
        archive.Fd(), local.data_offset, entry.compressed_size,
        [&](std::string_view chunk) -> std::optional<ZipStatus> {
          if (stopped()) return ZipStatus::kStopped;
          // zlib's next_in is not const, but inflate only reads the input.
          z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
          z.avail_in = static_cast<uInt>(chunk.size());
          // Keeps inflating while the output buffer fills completely, because more output may be
          // waiting.
          for (;;) {
            z.next_out = reinterpret_cast<Bytef*>(out.get());
            z.avail_out = static_cast<uInt>(kChunk);
            const int result = ::inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress without more input, so it is not treated as
            // damage.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
              return ZipStatus::kDamaged;
            }
            if (const auto done = emit(out.get(), kChunk - z.avail_out)) return done;
            // A stream that ends early is caught below, because total stays under the declared
            // size.
            if (result == Z_STREAM_END) return ZipStatus::kOk;  // short: found below
            // Input used up with room left in the output means inflate needs the next chunk.
            if (result == Z_BUF_ERROR || (z.avail_in == 0 && z.avail_out != 0)) break;
          }
          return std::nullopt;
        });
  }
  if (status != ZipStatus::kOk) return status;
  // For example, a deflate stream that ends after 90 of 100 declared bytes gives kTruncated before
  // the CRC is compared.
  if (total != entry.size) return ZipStatus::kTruncated;
  return crc == entry.crc ? ZipStatus::kOk : ZipStatus::kCrcMismatch;
}

}  // namespace kovalt
