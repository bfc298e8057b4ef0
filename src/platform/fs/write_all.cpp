/*
 * Writes all of data to fd, continuing after short writes and retrying interrupted ones.
 */
#include "platform/fs/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace kovalt::fs {

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes is reported as EIO instead of looping forever.
      if (n == 0) errno = EIO;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace kovalt::fs
