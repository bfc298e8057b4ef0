// The copy between two local targets: the kernel copies the bytes (copy_file_range) where it
// can, and the new file takes the source's times to the nanosecond, its permission bits and,
// where the copier may give it, its owner.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/backends/local/local_target.h"
#include "core/backends/local/local_writer.h"
#include "core/target/copy_entry.h"
#include "core/target/relative_path.h"

namespace kovalt {
namespace {

// Bytes per copy_file_range call: the stop flag and the progress are looked at in between.
constexpr std::size_t kKernelChunk = std::size_t{16} << 20;
constexpr std::uint32_t kPermissionBits = 0777;

// Errors of copy_file_range that mean "not between these two files": the loop takes over.
bool KernelCopyUnavailable(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF || error == ETXTBSY;
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Copies everything in until the end of the file, however long it has grown. Returns 0,
// ECANCELED when stopped, or the errno of a failure.
int CopyFileBytes(int in, int out, std::uint64_t size, const CopyControl& control,
                  std::uint64_t& written) {
  bool kernel = true;
  std::unique_ptr<char[]> buffer;
  for (;;) {
    if (control.Stopped()) return ECANCELED;
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kKernelChunk, 0);
      if (n > 0) {
        written += static_cast<std::uint64_t>(n);
        if (control.progress) control.progress(written);
        continue;
      }
      // Some file systems report nothing to copy for files they only produce when read.
      if (n == 0 && !(written == 0 && size > 0)) return 0;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && !KernelCopyUnavailable(errno)) return errno;
      kernel = false;
      buffer = std::make_unique<char[]>(kCopyBlockSize);
      continue;
    }
    const ssize_t n = ::read(in, buffer.get(), kCopyBlockSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (const int error = WriteAll(out, buffer.get(), static_cast<std::size_t>(n))) return error;
    written += static_cast<std::uint64_t>(n);
    if (control.progress) control.progress(written);
  }
}

TargetTime TimeOf(const timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

}  // namespace

TargetResult<CopiedEntry> LocalTarget::CopyFromSameBackEnd(FolderTarget& source,
                                                          std::string_view source_path,
                                                          std::string_view path,
                                                          const CopyControl& control) {
  auto* local = dynamic_cast<LocalTarget*>(&source);
  if (local == nullptr) return FolderTarget::CopyFromSameBackEnd(source, source_path, path,
                                                                 control);
  TargetResult<std::string> from = CleanRelativePath(source_path);
  if (!from) return std::move(from).Error();
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  if (clean->empty()) return ErrnoError(EISDIR, *clean);

  struct stat st {};
  TargetResult<fs::UniqueFd> in = local->OpenFile(*from, st);
  if (!in) return std::move(in).Error();
  if (st.st_size > static_cast<off_t>(kKernelChunk)) {
    ::posix_fadvise(in->Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  TargetResult<LocalPlace> place = PlaceOf(*clean, true, O_RDONLY);
  if (!place) return std::move(place).Error();
  WriteOptions options;
  options.modified = TimeOf(st.st_mtim);
  options.accessed = TimeOf(st.st_atim);
  options.permissions = static_cast<std::uint32_t>(st.st_mode) & kPermissionBits;
  options.expected_size = static_cast<std::uint64_t>(st.st_size);
  TargetResult<std::unique_ptr<LocalWriter>> writer =
      LocalWriter::Open(std::move(*place), {*clean, options, options_.fsync, st},
                        [this] { return NextTempName(); });
  if (!writer) return std::move(writer).Error();

  std::uint64_t written = 0;
  const int copied = CopyFileBytes(in->Get(), (*writer)->Fd(),
                                   static_cast<std::uint64_t>(st.st_size), control, written);
  if (copied != 0) return ErrnoError(copied, *clean);
  if (TargetStatus committed = (*writer)->Commit(); !committed) {
    return std::move(committed).Error();
  }
  return CopiedEntry{written, *options.modified};
}

}  // namespace kovalt
