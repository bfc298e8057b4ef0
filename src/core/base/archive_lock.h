// The lock that keeps runs (in this process or others) from replacing an archive another run
// has just put in place unread, or reading one half replaced. Every replacement of the
// archive holds it exclusively; a reader that decides on what it reads holds it shared. It is an advisory lock on the archive file itself; where
// the file system has no locks, the file is held without one, as before there were any.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/fs/unique_fd.h"

namespace kovalt {

class ArchiveLock {
 public:
  enum class Mode { kShared, kExclusive };

  // Locks the regular file at path, never through a link, waiting while another holder
  // keeps it. A file renamed away or replaced while this waited is let go and the one now at
  // path locked instead. Returns 0, ENOENT when nothing is there, or why it cannot be had.
  int Lock(const std::string& path, Mode mode);
  void Unlock() { fd_.Reset(); }

  bool IsLocked() const { return static_cast<bool>(fd_); }
  // The locked file, opened read-only; -1 when none is locked.
  int Fd() const { return fd_.Get(); }
  // A path that names the locked file itself, whatever is put at its name meanwhile.
  std::string FdPath() const;

 private:
  fs::UniqueFd fd_;
};

// True when two states of an archive file are one unchanged file: a rewrite by another run
// puts a new file in place, or at least changes the size or the modification time.
bool SameArchiveState(const struct stat& a, const struct stat& b);

}  // namespace kovalt
