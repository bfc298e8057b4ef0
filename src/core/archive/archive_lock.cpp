#include "core/archive/archive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace kovalt {
namespace {

// Renames of the archive by other runs while this one waits: each is seen once.
constexpr int kAttempts = 16;

}  // namespace

int ArchiveLock::Lock(const std::string& path, Mode mode) {
  fd_.Reset();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Without O_NONBLOCK a FIFO put in the archive's place would stop the run here.
    fs::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return errno;
    struct stat held {};
    if (::fstat(fd.Get(), &held) != 0) return errno;
    if (!S_ISREG(held.st_mode)) return EINVAL;
    const int operation = mode == Mode::kExclusive ? LOCK_EX : LOCK_SH;
    int result = 0;
    while ((result = ::flock(fd.Get(), operation)) != 0 && errno == EINTR) {
    }
    // A file system without locks (some network shares) is used as before there were any.
    if (result != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0) return errno;  // taken away while this waited
    if (now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      fd_ = std::move(fd);
      return 0;
    }
  }
  return EAGAIN;
}

std::string ArchiveLock::FdPath() const {
  return fd_ ? "/proc/self/fd/" + std::to_string(fd_.Get()) : std::string();
}

}  // namespace kovalt
