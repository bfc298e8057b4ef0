/*
 * Keeps one folder below a root open, keyed by root descriptor and parent path, and hands it out
 * shared, under a mutex, so a holder keeps it open after it is replaced.
 */
#include "core/backends/local/local_folder_cache.h"

#include <fcntl.h>

#include "platform/fs/open_beneath.h"

namespace kovalt {

std::shared_ptr<const fs::UniqueFd> LocalFolderCache::Get(int root, std::string_view parent) {
  {
    std::lock_guard lock(lock_);
    if (folder_ && root_ == root && parent_ == parent) return folder_;
  }
  // Opened outside the lock: two threads missing at once may each open the folder, and the one
  // stored last stays cached.
  auto folder = std::make_shared<fs::UniqueFd>(
      fs::OpenBeneath(root, parent, O_RDONLY | O_DIRECTORY));
  if (!*folder) return nullptr;
  std::lock_guard lock(lock_);
  root_ = root;
  parent_ = std::string(parent);
  folder_ = folder;
  return folder;
}

// Resetting root_ to -1 together with the null folder keeps any later Get from matching until a
// folder is opened anew.
void LocalFolderCache::Clear() {
  std::lock_guard lock(lock_);
  folder_.reset();
  parent_.clear();
  root_ = -1;
}

}  // namespace kovalt
