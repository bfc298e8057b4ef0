// The folder below a local target's root that was reached last, kept open: a run deals with
// the files of one folder one after another, and each would walk the path to it again.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/fs/unique_fd.h"

namespace kovalt {

class LocalFolderCache {
 public:
  // The folder `parent` (a clean path, not empty) below root, open for reading, from the cache
  // or opened now without following a link; null when it cannot be opened so.
  std::shared_ptr<const fs::UniqueFd> Get(int root, std::string_view parent);
  // Forgets the folder, for a folder removed: a later one of that name is opened anew.
  void Clear();

 private:
  std::mutex lock_;
  int root_ = -1;
  std::string parent_;
  std::shared_ptr<const fs::UniqueFd> folder_;
};

}  // namespace kovalt
