// The open root folders of a run's local folder entries. A run opens each root once when it
// connects the entry and reaches everything below it from that descriptor, so a link swapped
// into a path while the run works is never followed, and a root renamed away mid-run is not
// replaced by whatever takes its name.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/unique_fd.h"

namespace kovalt {

class RunRoots {
 public:
  explicit RunRoots(std::size_t count);
  ~RunRoots();
  RunRoots(const RunRoots&) = delete;
  RunRoots& operator=(const RunRoots&) = delete;

  std::size_t Count() const { return slots_.size(); }

  // Notes the folder that entry i names (as the file system spells it) and takes its open
  // descriptor. A comparison folder that does not exist yet comes with an empty fd: its parent
  // is opened now, once, and the folder is made and opened in that parent when the run first
  // needs it, so that neither a link at its name nor a swapped parent can lead the run away.
  void Set(std::size_t i, std::string folder, fs::UniqueFd fd);

  // Returns the open root of entry i, or -1 when none is held (not a local folder, or a
  // comparison folder the run has not made yet).
  int Fd(std::size_t i) const;
  // Returns the folder entry i names; empty when the entry has no root here.
  const std::string& Folder(std::size_t i) const;
  // True when entry i is a local folder of this run (its root open or still to be made).
  bool Has(std::size_t i) const { return i < slots_.size() && !slots_[i]->folder.empty(); }

  // Returns the root of entry i, making the folder first when it is missing and may_create
  // is set (only the folder itself: a missing parent is more likely an absent drive than a
  // folder to make). Several threads may ask at once; the folder is made and opened once,
  // with the permission bits mode (less the umask). Returns -1 with errno set when it cannot
  // be had.
  int Ensure(std::size_t i, bool may_create, mode_t mode = 0777);
  // True when Ensure made entry i's folder.
  bool Created(std::size_t i) const { return i < slots_.size() && slots_[i]->created; }

 private:
  struct Slot {
    std::string folder;
    std::atomic<int> fd{-1};
    fs::UniqueFd parent;   // for a folder still to be made: the folder it is made in
    std::string name;      // its name there
    bool created = false;  // written under the lock before fd is published
  };
  std::vector<std::unique_ptr<Slot>> slots_;
  std::mutex make_mutex_;
};

// Returns the descriptor of entry i's root, or -1; safe on a null pointer.
inline int RootFd(const std::shared_ptr<RunRoots>& roots, std::size_t i) {
  return roots ? roots->Fd(i) : -1;
}

}  // namespace kovalt

namespace kovalt {

// Returns the root of folder entry index for a run: the run's own open root when it holds one
// for that entry (index 0 is the base folder; an index below 0 names none), else the folder
// `folder` opened by its path into owned, for callers that work without a run's roots. With
// may_create a missing folder is made first (only the folder itself). Returns -1 with errno
// set when there is none.
int RootOfEntry(const std::shared_ptr<RunRoots>& roots, int index, const std::string& folder,
                bool may_create, fs::UniqueFd& owned, mode_t mode = 0777);

}  // namespace kovalt
