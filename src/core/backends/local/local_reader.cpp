/*
 * Reads from the owned descriptor, repeating a read a signal interrupted; a result of 0 is the end
 * of the file.
 */
#include "core/backends/local/local_reader.h"

#include <unistd.h>

#include <cerrno>

namespace kovalt {

TargetResult<std::size_t> LocalReader::Read(std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_.Get(), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return ErrnoError(errno, path_);
  }
}

}  // namespace kovalt
