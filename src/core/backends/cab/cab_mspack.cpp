#include "core/backends/cab/cab_mspack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace kovalt {
namespace {

constexpr std::size_t kReadAhead = 64 * 1024;

// One open file of libmspack: a read descriptor of a cabinet, or the armed sink. A cabinet is
// read through a buffer: libmspack reads its headers a few bytes at a time and seeks back
// over each name, which as system calls cost more than the whole listing.
struct IoFile {
  CabIo* io = nullptr;
  int fd = -1;  // -1 for the sink
  std::uint64_t position = 0;
  std::unique_ptr<char[]> buffer;
  std::uint64_t buffer_start = 0;
  std::size_t buffer_size = 0;
};

CabIo* IoOf(mspack_system* self) { return reinterpret_cast<CabIo*>(self); }

mspack_file* IoOpen(mspack_system* self, const char* filename, int mode) {
  CabIo* io = IoOf(self);
  auto* file = new (std::nothrow) IoFile{};
  if (file == nullptr) return nullptr;
  file->io = io;
  if (mode == MSPACK_SYS_OPEN_READ) {
    // A cabinet is opened again for each extraction: one replaced by a FIFO or a folder
    // since it was listed fails here instead of blocking or reading as garbage.
    file->fd = ::open(filename, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (file->fd >= 0 && (::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(file->fd);
      file->fd = -1;
    }
    if (file->fd < 0) {
      delete file;
      return nullptr;
    }
  } else if (mode != MSPACK_SYS_OPEN_WRITE || io->sink == nullptr) {
    // Nothing but the armed sink is ever written.
    delete file;
    return nullptr;
  }
  return reinterpret_cast<mspack_file*>(file);
}

// libmspack may hand back a handle it failed to open (after a missing next cabinet): every
// call takes a null handle as an error.
void IoClose(mspack_file* handle) {
  auto* file = reinterpret_cast<IoFile*>(handle);
  if (file == nullptr) return;
  if (file->fd >= 0) ::close(file->fd);
  delete file;
}

// Reads up to length bytes at offset; returns how many (short at the end), or -1.
ssize_t PreadFull(int fd, char* buffer, std::size_t length, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd, buffer + done, length - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

int IoRead(mspack_file* handle, void* buffer, int bytes) {
  auto* file = reinterpret_cast<IoFile*>(handle);
  if (file == nullptr || file->fd < 0 || bytes < 0 || buffer == nullptr) return -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  const auto wanted = static_cast<std::size_t>(bytes);
  while (done < wanted) {
    const std::uint64_t at = file->position;
    if (at >= file->buffer_start && at < file->buffer_start + file->buffer_size) {
      const auto offset = static_cast<std::size_t>(at - file->buffer_start);
      const std::size_t take = std::min(wanted - done, file->buffer_size - offset);
      std::memcpy(out + done, file->buffer.get() + offset, take);
      done += take;
      file->position += take;
      continue;
    }
    if (wanted - done >= kReadAhead) {  // large reads go straight to the caller
      const ssize_t got = PreadFull(file->fd, out + done, wanted - done, at);
      if (got < 0) return -1;
      done += static_cast<std::size_t>(got);
      file->position += static_cast<std::uint64_t>(got);
      break;
    }
    if (!file->buffer) file->buffer = std::make_unique_for_overwrite<char[]>(kReadAhead);
    const ssize_t got = PreadFull(file->fd, file->buffer.get(), kReadAhead, at);
    if (got < 0) return -1;
    file->buffer_start = at;
    file->buffer_size = static_cast<std::size_t>(got);
    if (got == 0) break;
  }
  return static_cast<int>(done);
}

int IoWrite(mspack_file* handle, void* buffer, int bytes) {
  auto* file = reinterpret_cast<IoFile*>(handle);
  if (file == nullptr) return -1;
  CabIo* io = file->io;
  if (file->fd >= 0 || io->sink == nullptr || bytes < 0) return -1;
  const auto count = static_cast<std::uint64_t>(bytes);
  if (count > io->limit - io->written) {
    io->overflow = true;
    return -1;
  }
  if (!(*io->sink)(std::string_view(static_cast<const char*>(buffer), count))) {
    io->sink_failed = true;
    return -1;
  }
  io->written += count;
  return bytes;
}

int IoSeek(mspack_file* handle, off_t offset, int mode) {
  auto* file = reinterpret_cast<IoFile*>(handle);
  if (file == nullptr || file->fd < 0) return -1;
  std::int64_t base = 0;
  if (mode == MSPACK_SYS_SEEK_CUR) {
    base = static_cast<std::int64_t>(file->position);
  } else if (mode == MSPACK_SYS_SEEK_END) {
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) return -1;
    base = st.st_size;
  }
  const std::int64_t target = base + offset;
  if (target < 0) return -1;
  file->position = static_cast<std::uint64_t>(target);
  return 0;
}

off_t IoTell(mspack_file* handle) {
  auto* file = reinterpret_cast<IoFile*>(handle);
  if (file == nullptr || file->fd < 0) return -1;
  return static_cast<off_t>(file->position);
}

void IoMessage(mspack_file*, const char*, ...) {}  // warnings are not shown to anyone

void* IoAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void IoFree(void* memory) { std::free(memory); }
void IoCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

}  // namespace

CabIo::CabIo() {
  base.open = IoOpen;
  base.close = IoClose;
  base.read = IoRead;
  base.write = IoWrite;
  base.seek = IoSeek;
  base.tell = IoTell;
  base.message = IoMessage;
  base.alloc = IoAlloc;
  base.free = IoFree;
  base.copy = IoCopy;
}

void CabIo::Arm(const CabSink* new_sink, std::uint64_t new_limit) {
  sink = new_sink;
  limit = new_limit;
  written = 0;
  overflow = false;
  sink_failed = false;
}

CabDecompressor::CabDecompressor() : io_(std::make_unique<CabIo>()) {
  decompressor_ = mspack_create_cab_decompressor(&io_->base);
  if (decompressor_ != nullptr) {
    decompressor_->set_param(decompressor_, MSCABD_PARAM_DECOMPBUF, 65536);
  }
}

CabDecompressor::~CabDecompressor() {
  if (decompressor_ != nullptr) mspack_destroy_cab_decompressor(decompressor_);
}

CabDecompressor::Cabinet CabDecompressor::Open(const char* path) {
  mscab_decompressor* decompressor = decompressor_;
  return Cabinet(decompressor->open(decompressor, path), [decompressor](mscabd_cabinet* cab) {
    if (cab != nullptr) decompressor->close(decompressor, cab);
  });
}

}  // namespace kovalt
