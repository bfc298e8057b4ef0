#include "core/archive/lzh_backup_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base/archive_lock.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

LzhBackupWriter::LzhBackupWriter(std::string path) : path_(std::move(path)) {
  // Read under the shared lock: a rewrite of another run in progress is waited for, and the
  // archive read is the one whose state is noted.
  ArchiveLock lock;
  const int locked = lock.Lock(path_, ArchiveLock::Mode::kShared);
  had_archive_ = locked == 0 && ::fstat(lock.Fd(), &opened_state_) == 0;
  if (locked != 0 && locked != ENOENT) {
    opened_ = LzhStatus::Fail("LZH: cannot read " + path_ + ": " + std::strerror(locked));
    return;
  }
  opened_ = rewriter_.Open(path_);
}

bool LzhBackupWriter::Add(const std::string& source, const std::string& entry_name,
                          std::int64_t time, std::string& reason) {
  if (!opened_.Ok()) {
    reason = opened_.error;
    return false;
  }
  const fs::UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!in || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = in ? "not a file" : std::strerror(errno);
    return false;
  }
  const LzhStatus added = rewriter_.AddFd(entry_name, in.Get(), time);
  reason = added.error;
  return added.Ok();
}

bool LzhBackupWriter::Close(std::string& reason) {
  if (closed_) return true;
  closed_ = true;
  if (!opened_.Ok()) {
    reason = opened_.error;
    return false;
  }
  if (!rewriter_.HasChanges()) return true;
  // Held until the archive is in place, so that no other run's rewrite falls in between.
  ArchiveLock live;
  const int locked = live.Lock(path_, ArchiveLock::Mode::kExclusive);
  struct stat now {};
  const bool there = locked == 0 && ::fstat(live.Fd(), &now) == 0;
  if (there != had_archive_ || (there && !SameArchiveState(now, opened_state_))) {
    // Another run put its archive in place since: this run's adds go into that one.
    if (const LzhStatus reopened = rewriter_.Reopen(); !reopened.Ok()) {
      reason = reopened.error;
      return false;
    }
  }
  const LzhStatus committed = rewriter_.Commit();
  reason = committed.error;
  return committed.Ok();
}

}  // namespace kovalt
