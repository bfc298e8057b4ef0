// Names of the temporary files a copy writes beside its destination before renaming them over
// it. Every such name has one exact form, so the scan leaves them out of every listing (and
// nothing else that merely begins like one) and a later copy into the same folder can tell a
// leftover of a killed copy from live work.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace kovalt {

// ".kvtmp-<host>-<pid>-<random>": host is 8 hex digits naming this machine's current boot,
// pid the copying process.
inline constexpr std::string_view kCopyTempPrefix = ".kvtmp-";

// A commit journal (".NAME.kvcommit") beside temporary files names those a commit of several
// files still has to rename into place: while it is there, they are never stale.
inline constexpr std::string_view kCommitJournalSuffix = ".kvcommit";

// True for a name of the exact form a copy gives its temporary file.
bool IsCopyTempName(std::string_view name);

// The part of a temporary name that names this machine and boot: 8 hex digits taken from the
// kernel's boot id, or "00000000" when it cannot be read.
std::string CopyTempHostTag();

// True when the temporary file name with status st is the leftover of a copy that can no
// longer finish: one made on this host and boot by a process that no longer runs, or one made
// elsewhere (another machine on a shared folder, or before a restart) unchanged for an hour.
// Names of the running process (own_pid) are never stale.
bool IsStaleCopyTemp(std::string_view name, const struct stat& st, std::string_view host,
                     long own_pid);

// Removes the stale temporary files (IsStaleCopyTemp) of the open folder folder_fd, except
// those a commit journal there names. Returns the number removed; entries that cannot be
// examined or removed are left alone.
int RemoveStaleCopyTemps(int folder_fd, std::string_view host, long own_pid);

// Hands out temporary names for one process and removes stale ones. Not for use by two
// threads at once.
class CopyTempNamer {
 public:
  CopyTempNamer();

  // Returns a fresh temporary name ("<prefix><host>-<pid>-<12 random hex digits>").
  std::string Next();
  // Removes the stale temporary files of the open folder folder_fd; returns how many.
  int RemoveStale(int folder_fd) const { return RemoveStaleCopyTemps(folder_fd, host_, pid_); }

  const std::string& Host() const { return host_; }
  long Pid() const { return pid_; }

 private:
  std::string host_;
  long pid_;
  std::mt19937_64 random_;
};

}  // namespace kovalt
