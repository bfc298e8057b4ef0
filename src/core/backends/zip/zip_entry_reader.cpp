/*
 * Reads one ZIP entry on demand. The first Read calls Start, which refuses encryption and methods
 * other than stored and deflate, reads the local header and sets up a raw inflater. Each Read caps
 * the request at what is still declared, and Produce fills it from chunks that Refill reads at
 * next_offset_, either copied or inflated. A CRC-32 runs over every byte handed out and is checked
 * once the declared size is reached. The first failure is kept in failed_ and returned by every
 * later Read.
 */
#include "core/backends/zip/zip_entry_reader.h"

#include <algorithm>
#include <cstring>

#include "core/archive/zip_entry_data.h"

namespace kovalt {
namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kDeflated = 8;

TargetErrorKind KindOfStatus(ZipStatus status) {
  switch (status) {
    case ZipStatus::kNotFound: return TargetErrorKind::kNotFound;
    case ZipStatus::kFolderEntry: return TargetErrorKind::kIsAFolder;
    case ZipStatus::kRefusedName:
    case ZipStatus::kBackslashInName:
    case ZipStatus::kNameNotUtf8:
    case ZipStatus::kNameTooLong: return TargetErrorKind::kBadPath;
    case ZipStatus::kEncrypted:
    case ZipStatus::kUnsupportedMethod: return TargetErrorKind::kUnsupported;
    case ZipStatus::kCannotOpen:
    case ZipStatus::kDamaged:
    case ZipStatus::kTooLong:
    case ZipStatus::kTruncated:
    case ZipStatus::kCrcMismatch: return TargetErrorKind::kDamaged;
    case ZipStatus::kStopped: return TargetErrorKind::kStopped;
    default: return TargetErrorKind::kIo;
  }
}

}  // namespace

TargetError ZipError(ZipStatus status, std::string_view path) {
  return {KindOfStatus(status), "zip", static_cast<int>(status),
          std::string(ZipStatusText(status)), std::string(path)};
}

ZipEntryReader::ZipEntryReader(const UnzipHandle& archive, ZipEntry entry, std::string path)
    : archive_(archive), entry_(std::move(entry)), path_(std::move(path)) {
  // crc32 with no data gives zlib's starting value, so an empty entry compares exactly that
  // against its stored CRC.
  crc_ = ::crc32(0, nullptr, 0);
}

ZipEntryReader::~ZipEntryReader() {
  // Only an inflater that initialized is ended.
  if (inflating_) ::inflateEnd(&stream_);
}

TargetError ZipEntryReader::Fail(ZipStatus status) {
  failed_ = ZipError(status, path_);
  return *failed_;
}

ZipStatus ZipEntryReader::Start() {
  started_ = true;
  if ((entry_.flags & kEncryptedFlag) != 0) return ZipStatus::kEncrypted;
  if (entry_.method != 0 && entry_.method != kDeflated) return ZipStatus::kUnsupportedMethod;
  LocalEntry local;
  if (ReadLocalHeader(archive_, entry_, local) != ZipStatus::kOk) return ZipStatus::kDamaged;
  next_offset_ = local.data_offset;
  // A stored entry is read for no more than its declared size: a compressed size of 100 with a
  // size of 80 reads 80 bytes.
  stored_left_ =
      entry_.method == 0 ? std::min(entry_.compressed_size, entry_.size) : entry_.compressed_size;
  if (entry_.method == kDeflated) {
    // Negative window bits make zlib inflate raw deflate data with no header, as ZIP stores it.
    if (::inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return ZipStatus::kDamaged;
    inflating_ = true;
  }
  return ZipStatus::kOk;
}

bool ZipEntryReader::Refill(ZipStatus& status) {
  if (input_at_ < input_.size()) return true;
  if (stored_left_ == 0) return false;
  // Chunks are at most 256 KiB: a 600 KiB entry is read as 256, 256 and 88 KiB.
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(stored_left_, kChunk));
  if (!ReadAt(archive_.Fd(), next_offset_, want, input_)) {
    status = ZipStatus::kDamaged;
    return false;
  }
  input_at_ = 0;
  next_offset_ += want;
  stored_left_ -= want;
  return true;
}

ZipStatus ZipEntryReader::Produce(std::span<char> buffer, std::size_t& produced) {
  produced = 0;
  ZipStatus status = ZipStatus::kOk;
  while (produced == 0) {
    const bool have_input = Refill(status);
    if (status != ZipStatus::kOk) return status;
    if (!inflating_) {
      if (!have_input) return ZipStatus::kTruncated;
      produced = std::min(buffer.size(), input_.size() - input_at_);
      std::memcpy(buffer.data(), input_.data() + input_at_, produced);
      input_at_ += produced;
      return ZipStatus::kOk;
    }
    // Still wanting bytes after the stream's end means the declared size is larger than the stream
    // holds.
    if (stream_end_) return ZipStatus::kTruncated;
    // Without input left the inflater may still hold output of its own.
    stream_.next_in = reinterpret_cast<Bytef*>(input_.data() + input_at_);
    stream_.avail_in = have_input ? static_cast<uInt>(input_.size() - input_at_) : 0;
    stream_.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream_.avail_out = static_cast<uInt>(buffer.size());
    const std::size_t input_before = input_at_;
    const int result = ::inflate(&stream_, Z_NO_FLUSH);
    // The avail_in left over tells how far the inflater consumed this chunk.
    if (have_input) input_at_ = input_.size() - stream_.avail_in;
    // Z_BUF_ERROR only means no progress this call; the checks below decide whether that is
    // damage.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      return ZipStatus::kDamaged;
    }
    produced = buffer.size() - stream_.avail_out;
    if (result == Z_STREAM_END) stream_end_ = true;
    if (produced == 0 && !have_input) return ZipStatus::kTruncated;
    // Input that yields neither output nor progress is not deflated data.
    if (produced == 0 && !stream_end_ && input_at_ == input_before) return ZipStatus::kDamaged;
  }
  return ZipStatus::kOk;
}

TargetResult<std::size_t> ZipEntryReader::Read(std::span<char> buffer) {
  if (failed_) return *failed_;
  if (finished_) return std::size_t{0};
  if (!started_) {
    if (const ZipStatus status = Start(); status != ZipStatus::kOk) return Fail(status);
  }
  // The end is checked before producing. The CRC check therefore comes on the call after the last
  // bytes, giving 0 bytes or kCrcMismatch.
  if (total_ == entry_.size) {
    finished_ = true;
    if (crc_ != entry_.crc) return Fail(ZipStatus::kCrcMismatch);
    return std::size_t{0};
  }
  // Never more than is still declared.
  const auto room = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::min<std::size_t>(buffer.size(), UINT32_MAX),
                              entry_.size - total_));
  // room is capped at UINT32_MAX because zlib's avail_out is a uInt; with a 64 KiB buffer and 10
  // bytes still declared, room is 10.
  std::size_t produced = 0;
  if (const ZipStatus status = Produce(buffer.first(room), produced); status != ZipStatus::kOk) {
    return Fail(status);
  }
  crc_ = ::crc32(crc_, reinterpret_cast<const Bytef*>(buffer.data()),
                 static_cast<uInt>(produced));
  total_ += produced;
  return produced;
}

}  // namespace kovalt
