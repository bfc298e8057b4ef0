#include "core/base/archive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace kovalt {
namespace {

// Renames of the archive by other runs while this one waits: each is seen once.
constexpr int kAttempts = 16;
// Another run holds an archive for a copy or a rename, seconds at most; anyone who may read
// the archive can hold it too. A run waits this long, then gives the archive up (its old
// versions stay kept for a later run) instead of hanging.
constexpr auto kLongestWait = std::chrono::seconds(120);
constexpr auto kPoll = std::chrono::milliseconds(20);

// flock without blocking, tried again until kLongestWait: 0, or the errno of the last try.
int WaitForLock(int fd, int operation) {
  const auto give_up = std::chrono::steady_clock::now() + kLongestWait;
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= give_up) {
      errno = EWOULDBLOCK;
      return -1;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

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
    const int result = WaitForLock(fd.Get(), mode == Mode::kExclusive ? LOCK_EX : LOCK_SH);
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

bool SameArchiveState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace kovalt
