#include "core/run/overlapping_roots.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/param/run_roots.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

// A bound on the walk up, against a file system that never reaches its top.
constexpr int kMaxLevels = 1 << 16;

// The folder fd and every folder above it, nearest first.
std::vector<FolderId> ChainUp(int fd) {
  std::vector<FolderId> chain;
  fs::UniqueFd held;
  for (int level = 0; level < kMaxLevels; ++level) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) break;
    const FolderId id{st.st_dev, st.st_ino};
    if (!chain.empty() && chain.back() == id) break;  // ".." of the top is the top
    chain.push_back(id);
    fs::UniqueFd parent(::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent) break;
    held = std::move(parent);
    fd = held.Get();
  }
  return chain;
}

// The nearest existing folder at or above path.
fs::UniqueFd NearestExisting(std::string path) {
  for (;;) {
    fs::UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd || path.size() <= 1) return fd;
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return fd;
    path.resize(cut == 0 ? 1 : cut);
  }
}

struct EntryChain {
  bool exists = false;          // the folder itself is there: chain[0] is its own identity
  std::vector<FolderId> chain;  // the folder (when it exists) and everything above it
};

}  // namespace

std::optional<RootOverlap> FindOverlappingRoots(const RunRoots& roots) {
  std::vector<EntryChain> chains(roots.Count());
  for (std::size_t i = 0; i < roots.Count(); ++i) {
    if (!roots.Has(i)) continue;
    if (const int fd = roots.Fd(i); fd >= 0) {
      chains[i] = {true, ChainUp(fd)};
    } else if (const fs::UniqueFd above = NearestExisting(roots.Folder(i))) {
      chains[i] = {false, ChainUp(above.Get())};
    }
  }
  for (std::size_t outer = 0; outer < chains.size(); ++outer) {
    if (!chains[outer].exists) continue;
    const FolderId id = chains[outer].chain.front();
    for (std::size_t inner = 0; inner < chains.size(); ++inner) {
      if (inner == outer || chains[inner].chain.empty()) continue;
      const auto& chain = chains[inner].chain;
      if (std::find(chain.begin(), chain.end(), id) != chain.end()) {
        return RootOverlap{outer, inner};
      }
    }
  }
  return std::nullopt;
}

}  // namespace kovalt
