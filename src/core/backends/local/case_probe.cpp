#include "core/backends/local/case_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace kovalt {
namespace {

// Names read from the folder to tell which spellings it holds; beyond them a name found under
// another spelling is judged by its attributes.
constexpr std::size_t kNamesRead = 10000;
// Names tried with their case swapped before the folder is taken to tell nothing.
constexpr int kNamesTried = 64;

struct DirCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

// The name with the case of its ASCII letters swapped; the name itself when it has none.
std::string SwappedCase(const std::string& name) {
  std::string swapped = name;
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return swapped;
}

// Two looks at one file: FUSE file systems may give each spelling its own inode number.
bool SameFile(const struct stat& a, const struct stat& b) {
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  return a.st_dev == b.st_dev && a.st_mode == b.st_mode && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

std::optional<bool> FolderFoldsCase(int folder_fd) {
  // A descriptor of its own: the folder's own offset is left to whoever reads it.
  const int own = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return std::nullopt;
  const std::unique_ptr<DIR, DirCloser> stream(::fdopendir(own));
  if (!stream) {
    ::close(own);
    return std::nullopt;
  }
  std::unordered_set<std::string> names;
  std::vector<std::string> tried;
  bool whole = true;
  while (const dirent* entry = ::readdir(stream.get())) {
    if (names.size() == kNamesRead) {
      whole = false;
      break;
    }
    std::string name = entry->d_name;
    if (static_cast<int>(tried.size()) < kNamesTried && SwappedCase(name) != name) {
      tried.push_back(name);
    }
    names.insert(std::move(name));
  }
  for (const std::string& name : tried) {
    const std::string swapped = SwappedCase(name);
    // Two spellings side by side: this folder keeps case.
    if (names.contains(swapped)) return false;
    struct stat found {};
    if (::fstatat(folder_fd, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) continue;
    struct stat other {};
    if (::fstatat(folder_fd, swapped.c_str(), &other, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return false;
      continue;
    }
    // A spelling the folder does not hold was found: the lookup folded its case.
    return whole || SameFile(found, other);
  }
  return std::nullopt;
}

}  // namespace kovalt
