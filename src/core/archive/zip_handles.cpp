#include "core/archive/zip_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>

#include "core/archive/zip_bytes.h"

namespace kovalt {

namespace {

// Reads the ZIP64 end record the locator before end_pos names. Returns false when there is no
// locator; a locator whose record cannot be read leaves end.file_size at 0 (not an archive).
bool ReadZip64End(int fd, std::uint64_t end_pos, ZipEnd& end, std::uint64_t& record_pos) {
  std::string locator;
  if (end_pos < kZip64LocatorSize ||
      !ReadAt(fd, end_pos - kZip64LocatorSize, kZip64LocatorSize, locator) ||
      ZipLe(locator, 0, 4) != kZip64LocatorSignature) {
    return false;
  }
  // The locator's offset counts from the archive's start; with a stub in front the record is
  // found where it must be, right before the locator.
  const std::uint64_t limit = end_pos - kZip64LocatorSize;  // the record ends by here
  const std::uint64_t places[] = {ZipLe(locator, 8, 8), limit - std::min(limit, kZip64EndSize)};
  std::string record;
  for (const std::uint64_t place : places) {
    if (place > limit || limit - place < kZip64EndSize) continue;
    if (ReadAt(fd, place, kZip64EndSize, record) &&
        ZipLe(record, 0, 4) == kZip64EndSignature && ZipLe(record, 16, 4) == 0 &&
        ZipLe(record, 20, 4) == 0 && ZipLe(record, 24, 8) == ZipLe(record, 32, 8)) {
      end.entries = ZipLe(record, 32, 8);
      end.directory_size = ZipLe(record, 40, 8);
      end.directory_offset = ZipLe(record, 48, 8);
      record_pos = place;
      return true;
    }
  }
  end.file_size = 0;
  return true;
}

// Finds the end records at the end of the file. Returns false when the file is no archive.
bool FindEnd(int fd, ZipEnd& end) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kEndSize)) return false;
  end.file_size = static_cast<std::uint64_t>(st.st_size);
  const std::size_t tail_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(end.file_size, kEndSize + 0xFFFF));
  std::string tail;
  if (!ReadAt(fd, end.file_size - tail_size, tail_size, tail)) return false;
  std::size_t at = tail_size - kEndSize;
  while (ZipLe(tail, at, 4) != kEndSignature) {
    if (at == 0) return false;
    --at;
  }
  const std::uint64_t end_pos = end.file_size - tail_size + at;
  end.end_record_pos = end_pos;

  std::uint64_t record_pos = end_pos;
  if (ReadZip64End(fd, end_pos, end, record_pos)) {
    if (end.file_size == 0) return false;
  } else {
    const std::uint64_t count = ZipLe(tail, at + 10, 2);
    if (ZipLe(tail, at + 4, 2) != 0 || ZipLe(tail, at + 6, 2) != 0 ||
        ZipLe(tail, at + 8, 2) != count) {
      return false;  // spanned archives are not read
    }
    end.entries = count;
    end.count_saturated = count == kZip64Mark16;
    end.directory_size = ZipLe(tail, at + 12, 4);
    end.directory_offset = ZipLe(tail, at + 16, 4);
  }
  if (end.directory_offset > record_pos ||
      end.directory_size > record_pos - end.directory_offset) {
    return false;
  }
  end.base = record_pos - end.directory_offset - end.directory_size;
  return true;
}

}  // namespace

bool ReadAt(int fd, std::uint64_t offset, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.resize(done);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool UnzipHandle::Open(const std::string& path) {
  Close();
  end_ = {};
  // O_NONBLOCK: a FIFO put in an archive's place is found no archive at once, never waited on.
  fs::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd || !FindEnd(fd.Get(), end_)) return false;
  fd_ = std::move(fd);
  return true;
}

struct ZipHandle::Stream {
  std::FILE* file = nullptr;
};

namespace {

// minizip's own open, but through open(2): no link followed at the archive's name.
voidpf OpenStream(voidpf opaque, const void* filename, int mode) {
  int flags = O_NOFOLLOW | O_CLOEXEC;
  const char* stdio_mode = "rb";
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    flags |= O_RDONLY;
  } else if ((mode & ZLIB_FILEFUNC_MODE_EXISTING) != 0) {
    flags |= O_RDWR;
    stdio_mode = "r+b";
  } else {
    flags |= O_WRONLY | O_CREAT | O_TRUNC;
    stdio_mode = "wb";
  }
  const int fd = ::open(static_cast<const char*>(filename), flags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, stdio_mode);
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  static_cast<ZipHandle::Stream*>(opaque)->file = file;
  return file;
}

}  // namespace

ZipHandle::ZipHandle() : stream_(std::make_unique<Stream>()) {}

ZipHandle::~ZipHandle() {
  if (handle_ != nullptr) ::zipClose(handle_, nullptr);
}

ZipHandle::ZipHandle(ZipHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      stream_(std::exchange(other.stream_, std::make_unique<Stream>())) {}

ZipHandle& ZipHandle::operator=(ZipHandle&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::zipClose(handle_, nullptr);
    handle_ = std::exchange(other.handle_, nullptr);
    std::swap(stream_, other.stream_);
  }
  return *this;
}

bool ZipHandle::Open(const std::string& path, int append) {
  if (handle_ != nullptr) ::zipClose(std::exchange(handle_, nullptr), nullptr);
  stream_->file = nullptr;
  zlib_filefunc64_def functions{};
  ::fill_fopen64_filefunc(&functions);
  functions.zopen64_file = OpenStream;
  functions.opaque = stream_.get();
  handle_ = ::zipOpen2_64(path.c_str(), append, nullptr, &functions);
  return handle_ != nullptr;
}

bool ZipHandle::Create(const std::string& path) { return Open(path, APPEND_STATUS_CREATE); }

bool ZipHandle::CreateAfter(const std::string& path) {
  return Open(path, APPEND_STATUS_CREATEAFTER);
}

bool ZipHandle::Append(const std::string& path) { return Open(path, APPEND_STATUS_ADDINZIP); }

bool ZipHandle::WriteBetweenEntries(std::string_view bytes) {
  if (handle_ == nullptr || stream_->file == nullptr) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), stream_->file) == bytes.size();
}

bool ZipHandle::Close() {
  if (handle_ == nullptr) return true;
  return ::zipClose(std::exchange(handle_, nullptr), nullptr) == ZIP_OK;
}

}  // namespace kovalt
