#include "core/backends/local/kernel_copy.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/target/copy_entry.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

// Errors of copy_file_range that mean "not between these two files": the loop takes over.
bool KernelCopyUnavailable(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF || error == ETXTBSY;
}

}  // namespace

int CopyFileBytes(int in, int out, std::uint64_t size, const CopyControl& control,
                  std::uint64_t& written) {
  bool kernel = true;
  std::unique_ptr<char[]> buffer;
  for (;;) {
    if (control.Stopped()) return ECANCELED;
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kKernelCopyChunk, 0);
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
    if (const int error = fs::WriteAll(out, {buffer.get(), static_cast<std::size_t>(n)})) return error;
    written += static_cast<std::uint64_t>(n);
    if (control.progress) control.progress(written);
  }
}

}  // namespace kovalt
