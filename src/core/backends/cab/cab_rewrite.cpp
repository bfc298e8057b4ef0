#include "core/backends/cab/cab_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/backends/cab/cab_commit_journal.h"
#include "core/backends/cab/cab_name.h"
#include "core/backends/cab/cab_writer.h"
#include "core/base/archive_lock.h"
#include "core/base/copy_temp_name.h"
#include "core/base/path_join.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

struct PathParts {
  std::string folder;  // "." when the path names no folder
  std::string name;
};

PathParts SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string_view KeyOf(std::string_view relative_path) {
  return WithoutLeadingSeparator(relative_path);
}

// Temporary cabinets of one write, removed unless the write is committed.
class TempCabinets {
 public:
  // Removes the leftovers of writes that a kill stopped.
  explicit TempCabinets(int folder_fd) : folder_fd_(folder_fd) { namer_.RemoveStale(folder_fd); }
  ~TempCabinets() {
    for (const std::string& name : names_) ::unlinkat(folder_fd_, name.c_str(), 0);
  }
  TempCabinets(const TempCabinets&) = delete;
  TempCabinets& operator=(const TempCabinets&) = delete;

  // Creates the next temporary cabinet; returns its descriptor or -1.
  int Create(mode_t mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string name = namer_.Next();
      const int fd = ::openat(folder_fd_, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd >= 0) {
        ::fchmod(fd, mode);
        names_.push_back(std::move(name));
        fds_.emplace_back(fd);
        return fd;
      }
      if (errno != EEXIST) return -1;
    }
    return -1;
  }

  // Flushes every cabinet to disk and closes it.
  bool Sync() {
    for (fs::UniqueFd& fd : fds_) {
      if (::fsync(fd.Get()) != 0 || fd.Close() != 0) return false;
    }
    return true;
  }

  const std::vector<std::string>& Names() const { return names_; }
  // The commit journal names the temporary cabinets from now on: they are no longer removed.
  void Release() { names_.clear(); }

 private:
  int folder_fd_;
  CopyTempNamer namer_;
  std::vector<std::string> names_;
  std::vector<fs::UniqueFd> fds_;
};

CabStatus AddOne(CabWriter& writer, const CabAdd& add) {
  if (add.reader != nullptr) {
    if (add.entry >= add.reader->Entries().size()) return CabStatus::kNoSuchEntry;
    const CabEntry& entry = add.reader->Entries()[add.entry];
    if (const CabStatus status = writer.Begin(add.relative_path, entry.dos_date_time,
                                              entry.attributes);
        status != CabStatus::kOk) {
      return status;
    }
    CabStatus written = CabStatus::kOk;
    const CabStatus status = add.reader->Extract(add.entry, [&](std::string_view data) {
      written = writer.Write(data);
      return written == CabStatus::kOk;
    });
    if (written != CabStatus::kOk) return written;
    if (status != CabStatus::kOk) return status;
    return writer.End();
  }
  if (add.fd >= 0) return writer.AddFd(add.fd, add.relative_path, add.time, add.mode);
  fs::UniqueFd fd(::open(add.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return CabStatus::kReadFailed;
  return writer.AddFd(fd.Get(), add.relative_path, add.time, add.mode);
}

// Writes the adds (already one per name) as the set at path and puts it in place; removes
// the cabinets of old_paths that the new set does not reuse.
CabStatus CommitSet(const std::string& path, const std::vector<const CabAdd*>& adds,
                    const CabWriterOptions& options, const std::vector<std::string>& old_paths,
                    CabSetWritten& written) {
  const PathParts parts = SplitPath(path);
  if (!IsSafeCabName(parts.name)) return CabStatus::kBadName;
  fs::UniqueFd folder(::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return CabStatus::kWriteFailed;

  mode_t mode = 0644;
  struct stat st {};
  if (::fstatat(folder.Get(), parts.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
  }

  CabWriter writer(options, parts.name, parts.folder);
  for (const CabAdd* add : adds) {
    if (const CabStatus status = AddOne(writer, *add); status != CabStatus::kOk) return status;
  }
  TempCabinets temps(folder.Get());
  std::vector<std::string> names;
  const CabStatus finished =
      writer.Finish([&](int, const std::string&) { return temps.Create(mode); }, names);
  if (finished != CabStatus::kOk) return finished;
  if (!temps.Sync()) return CabStatus::kWriteFailed;

  // Continuations first, the first cabinet last; stale continuations of a longer old set
  // named like this set's go with the journal, others (named by another tool) after it.
  CabCommitPlan plan;
  for (std::size_t i = names.size(); i-- > 0;) {
    plan.renames.emplace_back(temps.Names()[i], names[i]);
  }
  const std::set<std::string> new_names(names.begin(), names.end());
  std::vector<std::string> unjournaled;
  for (const std::string& old_path : old_paths) {
    const PathParts old = SplitPath(old_path);
    if (old.folder != parts.folder || new_names.contains(old.name)) continue;
    (IsCabinetNameOfSet(old.name, parts.name) ? plan.stale : unjournaled).push_back(old.name);
  }
  if (names.size() == 1) {
    // One cabinet is put in place by its one rename: a journal would only outlive a kill.
    if (::renameat(folder.Get(), temps.Names()[0].c_str(), folder.Get(), names[0].c_str()) !=
        0) {
      return CabStatus::kWriteFailed;
    }
    temps.Release();
    ::fsync(folder.Get());
    unjournaled.insert(unjournaled.begin(), plan.stale.begin(), plan.stale.end());
  } else {
    struct stat first {};
    if (::fstatat(folder.Get(), temps.Names()[0].c_str(), &first, AT_SYMLINK_NOFOLLOW) != 0 ||
        WriteCabCommitJournal(folder.Get(), parts.name, plan) != CabStatus::kOk) {
      return CabStatus::kWriteFailed;
    }
    temps.Release();
    switch (FinishCabCommit(folder.Get(), parts.name, &written.removed)) {
      case CabCommitEnd::kDone: break;
      case CabCommitEnd::kFailed: return CabStatus::kWriteFailed;  // the next open finishes it
      default: {
        // Finished by another run's open meanwhile, or given up: the first cabinet in place
        // tells which.
        struct stat now {};
        if (::fstatat(folder.Get(), parts.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            now.st_size != first.st_size || now.st_mtim.tv_sec != first.st_mtim.tv_sec ||
            now.st_mtim.tv_nsec != first.st_mtim.tv_nsec) {
          return CabStatus::kWriteFailed;
        }
      }
    }
  }
  for (const std::string& name : unjournaled) {
    if (::unlinkat(folder.Get(), name.c_str(), 0) == 0) written.removed.push_back(name);
  }
  ::fsync(folder.Get());
  written.changed = true;
  written.names = std::move(names);
  return CabStatus::kOk;
}

// The adds that win: the last of each name, in the order of those last adds.
std::vector<const CabAdd*> LastOfEachName(std::span<const CabAdd> adds) {
  std::unordered_map<std::string_view, std::size_t> last;
  for (std::size_t i = 0; i < adds.size(); ++i) last[KeyOf(adds[i].relative_path)] = i;
  std::vector<const CabAdd*> winners;
  for (std::size_t i = 0; i < adds.size(); ++i) {
    if (last[KeyOf(adds[i].relative_path)] == i) winners.push_back(&adds[i]);
  }
  return winners;
}

}  // namespace

CabStatus WriteCabinetSet(const std::string& path, std::span<const CabAdd> adds,
                          const CabWriterOptions& options, CabSetWritten* written) {
  CabSetWritten local;
  CabSetWritten& out = written != nullptr ? *written : local;
  out = CabSetWritten{};
  if (adds.empty()) return CabStatus::kNoSuchEntry;
  // A set already at path is replaced whole, its longer tail included.
  std::vector<std::string> old_paths;
  {
    CabSetReader old;
    if (old.Open(path) == CabStatus::kOk) old_paths = old.CabinetPaths();
  }
  return CommitSet(path, LastOfEachName(adds), options, old_paths, out);
}

CabStatus RewriteCabinetSet(const std::string& path, std::span<const CabAdd> adds,
                            const CabWriterOptions& options, CabSetWritten* written) {
  CabSetWritten local;
  CabSetWritten& out = written != nullptr ? *written : local;
  out = CabSetWritten{};
  // Held from the read of the old set until the new one is in place: a rewrite of another run
  // is waited for and read, never written over.
  ArchiveLock lock;
  if (const CabStatus finished = LockAndFinishCabCommit(path, lock);
      finished != CabStatus::kOk) {
    return finished;
  }
  CabSetReader old;
  const CabStatus opened = old.Open(path, /*lock_held=*/true);
  if (opened != CabStatus::kOk && opened != CabStatus::kMissing) return opened;
  if (adds.empty()) return CabStatus::kOk;

  const std::vector<const CabAdd*> winners = LastOfEachName(adds);
  std::set<std::string_view> taken;
  for (const CabAdd* add : winners) taken.insert(KeyOf(add->relative_path));

  // Old entries first, in their order, each name once (the last copy of a repeated name).
  const std::vector<CabEntry>& entries = old.Entries();
  std::unordered_map<std::string_view, std::size_t> last_old;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].safe) last_old[entries[i].name] = i;
  }
  std::vector<CabAdd> kept;
  kept.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CabEntry& entry = entries[i];
    if (!entry.safe) {
      ++out.dropped_unsafe;
      continue;
    }
    if (last_old[entry.name] != i || taken.contains(entry.name)) continue;
    CabAdd copy;
    copy.relative_path = entry.relative_path;
    copy.reader = &old;
    copy.entry = i;
    kept.push_back(std::move(copy));
  }
  std::vector<const CabAdd*> all;
  all.reserve(kept.size() + winners.size());
  for (const CabAdd& copy : kept) all.push_back(&copy);
  all.insert(all.end(), winners.begin(), winners.end());
  out.kept = kept.size();
  return CommitSet(path, all, options, old.CabinetPaths(), out);
}

}  // namespace kovalt
