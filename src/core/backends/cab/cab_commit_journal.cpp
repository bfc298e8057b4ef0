#include "core/backends/cab/cab_commit_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <set>

#include "core/backends/cab/cab_writer.h"
#include "core/base/archive_lock.h"
#include "core/base/copy_temp_name.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

constexpr std::string_view kHeader = "kovalt-cab-commit 2\n";
constexpr std::string_view kRename = "rename";
constexpr std::string_view kRemove = "remove";
// Far more than a plan of the longest set a reader accepts.
constexpr off_t kMaxJournalBytes = 4 << 20;
constexpr int kMaxCabinetNumber = 4096;
// Relocks after a finish that replaced the locked first cabinet; each finds less to do.
constexpr int kLockAttempts = 4;

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\t\n\0", 4)) == std::string_view::npos;
}

// What a file was when the journal was written: the same size and modification time mean
// the same file, left as it was. Not the inode: some file systems (FAT, SMB shares) number
// a file anew when it is renamed or the disk is mounted again.
struct Stamp {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The stamp of the regular file name in folder_fd (never through a link), if there is one.
std::optional<Stamp> StampAt(int folder_fd, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return StampOf(st);
}

bool HasStamp(int folder_fd, const std::string& name, const Stamp& stamp) {
  return StampAt(folder_fd, name) == stamp;
}

void AppendStamp(std::string& text, const Stamp& stamp) {
  text.append(1, '\t').append(std::to_string(stamp.size));
  text.append(1, '\t').append(std::to_string(stamp.mtime_ns));
}

struct JournalRename {
  std::string temp;
  std::string final_name;
  Stamp stamp;
};

struct JournalRemove {
  std::string name;
  Stamp stamp;
};

struct JournalPlan {
  std::vector<JournalRename> renames;
  std::vector<JournalRemove> stale;
};

struct Journal {
  std::string text;
  struct stat st {};
};

std::optional<Journal> ReadJournal(int folder_fd, const std::string& journal_name) {
  fs::UniqueFd fd(::openat(folder_fd, journal_name.c_str(),
                           O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) return std::nullopt;
  Journal journal;
  if (::fstat(fd.Get(), &journal.st) != 0 || !S_ISREG(journal.st.st_mode) ||
      journal.st.st_size > kMaxJournalBytes) {
    return std::nullopt;
  }
  journal.text.assign(static_cast<std::size_t>(journal.st.st_size), '\0');
  std::size_t done = 0;
  while (done < journal.text.size()) {
    const ssize_t got = ::pread(fd.Get(), journal.text.data() + done,
                                journal.text.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return journal;
}

// The next tab-separated field of line, taken off it.
std::string_view NextField(std::string_view& line) {
  const std::size_t tab = line.find('\t');
  const std::string_view field = line.substr(0, tab);
  line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
  return field;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The last two fields of line, which must be all that is left of it.
bool ParseStamp(std::string_view line, Stamp& stamp) {
  const std::string_view size = NextField(line);
  const std::string_view mtime = NextField(line);
  return line.empty() && ParseNumber(size, stamp.size) && ParseNumber(mtime, stamp.mtime_ns);
}

// The plan the journal text holds, or nullopt when it is not a plan of this set: each
// temporary and each cabinet named once, at most as many as a set has cabinets.
std::optional<JournalPlan> ParseJournal(std::string_view text, const std::string& first_name) {
  if (!text.starts_with(kHeader)) return std::nullopt;
  text.remove_prefix(kHeader.size());
  JournalPlan plan;
  std::set<std::string_view> named;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const std::string_view kind = NextField(line);
    if (plan.renames.size() + plan.stale.size() >= 2 * kMaxCabinetNumber) return std::nullopt;
    if (kind == kRename) {
      const std::string_view temp = NextField(line);
      const std::string_view final_name = NextField(line);
      Stamp stamp;
      if (!IsCopyTempName(temp) || !IsCabinetNameOfSet(final_name, first_name) ||
          !ParseStamp(line, stamp) || !named.insert(temp).second ||
          !named.insert(final_name).second) {
        return std::nullopt;
      }
      plan.renames.push_back({std::string(temp), std::string(final_name), stamp});
    } else if (kind == kRemove) {
      const std::string_view name = NextField(line);
      Stamp stamp;
      if (name == first_name || !IsCabinetNameOfSet(name, first_name) ||
          !ParseStamp(line, stamp) || !named.insert(name).second) {
        return std::nullopt;
      }
      plan.stale.push_back({std::string(name), stamp});
    } else {
      return std::nullopt;
    }
  }
  // The first cabinet goes last: it is what makes the new set the set.
  if (plan.renames.empty() || plan.renames.back().final_name != first_name) return std::nullopt;
  return plan;
}

struct PathParts {
  std::string folder;
  std::string name;
};

PathParts SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// True when each new cabinet is under its temporary name or its final one, as written.
bool IsComplete(int folder_fd, const JournalPlan& plan) {
  for (const JournalRename& rename : plan.renames) {
    if (!HasStamp(folder_fd, rename.temp, rename.stamp) &&
        !HasStamp(folder_fd, rename.final_name, rename.stamp)) {
      return false;
    }
  }
  return true;
}

// Removes the journal read as journal, unless another has taken its name meanwhile.
bool RemoveJournal(int folder_fd, const std::string& journal_name, const Journal& journal) {
  struct stat now {};
  if (::fstatat(folder_fd, journal_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT;
  }
  if (now.st_dev != journal.st.st_dev || now.st_ino != journal.st.st_ino) return true;
  return ::unlinkat(folder_fd, journal_name.c_str(), 0) == 0 || errno == ENOENT;
}

// True when the regular file locked by lock is the one at path now (or neither is there).
bool LockIsOnFileAt(const ArchiveLock& lock, const std::string& path) {
  struct stat now {};
  const bool there = ::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode);
  if (!lock.IsLocked()) return !there;
  struct stat held {};
  return there && ::fstat(lock.Fd(), &held) == 0 && held.st_dev == now.st_dev &&
         held.st_ino == now.st_ino;
}

}  // namespace

std::string CabCommitJournalName(const std::string& first_name) {
  return "." + first_name + std::string(kCommitJournalSuffix);
}

bool IsCabinetNameOfSet(std::string_view name, const std::string& first_name) {
  if (name == first_name) return true;
  if (!IsPlainName(name) || !name.ends_with(".cab")) return false;
  // A continuation name ends in its number: the one name to compare with.
  const std::string_view stem = name.substr(0, name.size() - 4);
  const std::size_t digits = stem.find_last_not_of("0123456789") + 1;
  int number = 0;
  return stem.size() - digits <= 4 && ParseNumber(stem.substr(digits), number) &&
         number >= 2 && number <= kMaxCabinetNumber &&
         CabContinuationName(first_name, number) == name;
}

CabStatus WriteCabCommitJournal(int folder_fd, const std::string& first_name,
                                const CabCommitPlan& plan) {
  std::string text(kHeader);
  for (const auto& [temp, final_name] : plan.renames) {
    const std::optional<Stamp> stamp = StampAt(folder_fd, temp);
    if (!stamp) return CabStatus::kWriteFailed;
    text.append(kRename).append(1, '\t').append(temp).append(1, '\t').append(final_name);
    AppendStamp(text, *stamp);
    text.append(1, '\n');
  }
  for (const std::string& name : plan.stale) {
    const std::optional<Stamp> stamp = StampAt(folder_fd, name);
    if (!stamp) continue;  // nothing left to remove
    text.append(kRemove).append(1, '\t').append(name);
    AppendStamp(text, *stamp);
    text.append(1, '\n');
  }

  CopyTempNamer namer;
  const std::string temp = namer.Next();
  fs::UniqueFd fd(::openat(folder_fd, temp.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return CabStatus::kWriteFailed;
  const bool written = fs::WriteAll(fd.Get(), text) == 0 && ::fsync(fd.Get()) == 0 &&
                       fd.Close() == 0 &&
                       ::renameat(folder_fd, temp.c_str(), folder_fd,
                                  CabCommitJournalName(first_name).c_str()) == 0;
  if (!written) {
    ::unlinkat(folder_fd, temp.c_str(), 0);
    return CabStatus::kWriteFailed;
  }
  return ::fsync(folder_fd) == 0 ? CabStatus::kOk : CabStatus::kWriteFailed;
}

CabCommitEnd FinishCabCommit(int folder_fd, const std::string& first_name,
                             std::vector<std::string>* removed) {
  const std::string journal_name = CabCommitJournalName(first_name);
  const std::optional<Journal> journal = ReadJournal(folder_fd, journal_name);
  if (!journal) {
    return ::faccessat(folder_fd, journal_name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0
               ? CabCommitEnd::kLeftAlone
               : CabCommitEnd::kNoJournal;
  }
  const std::optional<JournalPlan> plan = ParseJournal(journal->text, first_name);
  if (!plan) return CabCommitEnd::kLeftAlone;

  // Each new cabinet is under its temporary name still, or was renamed by the commit the
  // kill stopped (the temporary name is looked at first: a rename moves it from one to the
  // other at once). A cabinet in neither place cannot be had back: the commit is given up
  // before anything is renamed or removed, and its remaining temporary cabinets with it.
  if (!IsComplete(folder_fd, *plan)) {
    for (const JournalRename& rename : plan->renames) {
      if (HasStamp(folder_fd, rename.temp, rename.stamp)) {
        ::unlinkat(folder_fd, rename.temp.c_str(), 0);
      }
    }
    if (!RemoveJournal(folder_fd, journal_name, *journal)) return CabCommitEnd::kFailed;
    ::fsync(folder_fd);
    return CabCommitEnd::kGivenUp;
  }

  for (const JournalRename& rename : plan->renames) {
    if (!HasStamp(folder_fd, rename.temp, rename.stamp)) continue;
    if (::renameat(folder_fd, rename.temp.c_str(), folder_fd, rename.final_name.c_str()) != 0 &&
        !(errno == ENOENT && HasStamp(folder_fd, rename.final_name, rename.stamp))) {
      return CabCommitEnd::kFailed;  // renamed meanwhile by another finish: done all the same
    }
  }
  if (::fsync(folder_fd) != 0) return CabCommitEnd::kFailed;
  for (const JournalRemove& stale : plan->stale) {
    // A cabinet changed since is no longer the old set's: someone else's now.
    if (HasStamp(folder_fd, stale.name, stale.stamp) &&
        ::unlinkat(folder_fd, stale.name.c_str(), 0) == 0 && removed != nullptr) {
      removed->push_back(stale.name);
    }
  }
  if (!RemoveJournal(folder_fd, journal_name, *journal)) return CabCommitEnd::kFailed;
  return ::fsync(folder_fd) == 0 ? CabCommitEnd::kDone : CabCommitEnd::kFailed;
}

CabStatus LockAndFinishCabCommit(const std::string& path, ArchiveLock& lock) {
  const PathParts parts = SplitPath(path);
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    // Nothing to lock when the first cabinet is not in place yet (a set written for the
    // first time); a path that is not a regular file is the reader's to report.
    lock.Lock(path, ArchiveLock::Mode::kExclusive);
    fs::UniqueFd folder(::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return CabStatus::kOk;  // the reader reports the path itself
    const CabCommitEnd end = FinishCabCommit(folder.Get(), parts.name);
    if (end == CabCommitEnd::kFailed) return CabStatus::kWriteFailed;
    // A finish that renamed a first cabinet into place let go of the set the lock is on.
    if (end != CabCommitEnd::kDone || LockIsOnFileAt(lock, path)) return CabStatus::kOk;
  }
  return CabStatus::kOk;
}

CabStatus FinishPendingCabCommit(const std::string& path) {
  const PathParts parts = SplitPath(path);
  fs::UniqueFd folder(::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return CabStatus::kOk;  // the reader reports the path itself
  if (::faccessat(folder.Get(), CabCommitJournalName(parts.name).c_str(), F_OK,
                  AT_SYMLINK_NOFOLLOW) != 0) {
    return CabStatus::kOk;
  }
  // Waits for a run that is putting its set in place.
  ArchiveLock lock;
  return LockAndFinishCabCommit(path, lock);
}

std::optional<std::map<std::string, std::string>> PendingCabCommitReads(
    const std::string& path) {
  const PathParts parts = SplitPath(path);
  fs::UniqueFd folder(::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return std::nullopt;
  const std::optional<Journal> journal =
      ReadJournal(folder.Get(), CabCommitJournalName(parts.name));
  if (!journal) return std::nullopt;
  const std::optional<JournalPlan> plan = ParseJournal(journal->text, parts.name);
  if (!plan || !IsComplete(folder.Get(), *plan)) return std::nullopt;
  std::map<std::string, std::string> reads;
  for (const JournalRename& rename : plan->renames) {
    if (HasStamp(folder.Get(), rename.temp, rename.stamp)) {
      reads.emplace(rename.final_name, rename.temp);
    }
  }
  return reads;
}

}  // namespace kovalt
