#include "platform/fs/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs/unique_fd.h"

namespace kovalt::fs {
namespace {

void Note(std::error_code& ec, int err) {
  if (!ec) ec.assign(err, std::generic_category());
}

// Empties the folder open as dir_fd. Entries are opened relative to their parent with
// O_NOFOLLOW, so a name that is (or becomes) a link is unlinked, never entered.
void EmptyFolder(int dir_fd, std::error_code& ec) {
  // fdopendir takes the descriptor over, so it gets a duplicate of its own.
  int dup_fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) {
    Note(ec, errno);
    return;
  }
  DIR* dir = ::fdopendir(dup_fd);
  if (dir == nullptr) {
    Note(ec, errno);
    ::close(dup_fd);
    return;
  }
  // Collect first: removing entries while readdir runs may skip some.
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  if (errno != 0) Note(ec, errno);
  ::closedir(dir);

  for (const std::string& name : names) {
    if (::unlinkat(dir_fd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR && errno != EPERM) {
      Note(ec, errno);
      continue;
    }
    UniqueFd sub(::openat(dir_fd, name.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub) {
      Note(ec, errno);
      continue;
    }
    // An unwritable folder could not be emptied; its mode no longer matters, as it goes too.
    ::fchmod(sub.Get(), S_IRWXU);
    EmptyFolder(sub.Get(), ec);
    sub.Reset();
    if (::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      Note(ec, errno);
    }
  }
}

}  // namespace

bool RemoveTree(const std::filesystem::path& path, std::error_code& ec) {
  ec.clear();
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) {
    Note(ec, errno);
    return false;
  }
  UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    Note(ec, errno);
    return false;
  }
  ::fchmod(dir.Get(), S_IRWXU);
  EmptyFolder(dir.Get(), ec);
  dir.Reset();
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) Note(ec, errno);
  return !ec;
}

}  // namespace kovalt::fs
