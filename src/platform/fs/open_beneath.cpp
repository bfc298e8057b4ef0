#include "platform/fs/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/fs/unique_fd.h"

namespace kovalt::fs {
namespace {

constexpr int kStepFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Rejects what a relative path below a folder may not hold.
bool IsPlainRelative(std::string_view relative) {
  if (relative.empty()) return true;
  if (relative.front() == '/' || relative.back() == '/') return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = relative.find('/', start);
    const std::string_view part = relative.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." ||
        part.find('\0') != std::string_view::npos) {
      return false;
    }
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// One openat2 call; -1 with errno ENOSYS when the kernel (or a filter) refuses the call itself.
int OpenAt2(int dir_fd, const std::string& path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, dir_fd, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == EINTR || errno == EAGAIN) continue;
    // Seccomp filters of some sandboxes answer EPERM for calls they do not know.
    if (errno == EPERM && how.resolve != 0) errno = ENOSYS;
    return -1;
  }
}

// Component by component, for kernels without openat2.
int OpenByComponents(int dir_fd, std::string_view relative, int flags, mode_t mode) {
  UniqueFd held;
  int at = dir_fd;
  for (;;) {
    const std::size_t cut = relative.find('/');
    const std::string part(relative.substr(0, cut));
    if (cut == std::string_view::npos) {
      return ::openat(at, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    }
    UniqueFd next(::openat(at, part.c_str(), kStepFlags));
    if (!next) return -1;
    held = std::move(next);
    at = held.Get();
    relative.remove_prefix(cut + 1);
  }
}

}  // namespace

int OpenBeneath(int dir_fd, std::string_view relative, int flags, mode_t mode) {
  if (!IsPlainRelative(relative)) {
    errno = EINVAL;
    return -1;
  }
  if (relative.empty()) return ::openat(dir_fd, ".", flags | O_CLOEXEC, mode);
  // The kernel takes at most PATH_MAX bytes per call: a longer path goes in pieces cut at
  // separators, each resolved below the folder the piece before it reached.
  constexpr std::size_t kPiece = PATH_MAX - 1;
  UniqueFd held;
  int at = dir_fd;
  while (relative.size() > kPiece) {
    std::size_t cut = relative.rfind('/', kPiece);
    if (cut == std::string_view::npos || cut == 0) {
      errno = ENAMETOOLONG;
      return -1;
    }
    UniqueFd next(OpenBeneath(at, relative.substr(0, cut), kStepFlags & ~O_NOFOLLOW));
    if (!next) return -1;
    held = std::move(next);
    at = held.Get();
    relative.remove_prefix(cut + 1);
  }
  const std::string path(relative);
  const int fd = OpenAt2(at, path, flags, mode);
  if (fd >= 0 || errno != ENOSYS) return fd;
  return OpenByComponents(at, relative, flags, mode);
}

int OpenParentBeneath(int dir_fd, std::string_view relative) {
  const std::size_t cut = relative.rfind('/');
  const std::string_view folder =
      cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut);
  return OpenBeneath(dir_fd, folder, O_PATH | O_DIRECTORY);
}

std::string_view LastComponent(std::string_view relative) {
  const std::size_t cut = relative.rfind('/');
  return cut == std::string_view::npos ? relative : relative.substr(cut + 1);
}

}  // namespace kovalt::fs
