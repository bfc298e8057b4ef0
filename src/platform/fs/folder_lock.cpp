#include "platform/fs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace kovalt::fs {

FolderLock::FolderLock(const std::filesystem::path& folder, std::error_code& ec) {
  ec.clear();
  fd_.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_) {
    ec.assign(errno, std::generic_category());
    return;
  }
  // Only an interrupt is retried: where the file system cannot lock (ENOLCK, some network
  // file systems), the write goes on as it would without the lock.
  while (::flock(fd_.Get(), LOCK_EX) != 0 && errno == EINTR) {
  }
}

}  // namespace kovalt::fs
