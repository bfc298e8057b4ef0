#include "core/backends/cab/cab_commit_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "core/backends/cab/cab_writer.h"
#include "core/base/archive_lock.h"
#include "core/base/copy_temp_name.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

constexpr std::string_view kHeader = "kovalt-cab-commit 1\n";
constexpr std::string_view kRename = "rename\t";
constexpr std::string_view kRemove = "remove\t";
// Far more than a plan of the longest set a reader accepts.
constexpr off_t kMaxJournalBytes = 4 << 20;
constexpr int kMaxCabinetNumber = 4096;

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\t\n\0", 4)) == std::string_view::npos;
}


std::optional<std::string> ReadJournal(int folder_fd, const std::string& journal_name) {
  fs::UniqueFd fd(::openat(folder_fd, journal_name.c_str(),
                           O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxJournalBytes) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::pread(fd.Get(), text.data() + done, text.size() - done,
                                static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return text;
}

// The plan the journal text holds, or nullopt when it is not a plan of this set.
std::optional<CabCommitPlan> ParseJournal(std::string_view text, const std::string& first_name) {
  if (!text.starts_with(kHeader)) return std::nullopt;
  text.remove_prefix(kHeader.size());
  CabCommitPlan plan;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.starts_with(kRename)) {
      line.remove_prefix(kRename.size());
      const std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) return std::nullopt;
      const std::string_view temp = line.substr(0, tab);
      const std::string_view final_name = line.substr(tab + 1);
      if (!IsCopyTempName(temp) || !IsCabinetNameOfSet(final_name, first_name)) return std::nullopt;
      plan.renames.emplace_back(temp, final_name);
    } else if (line.starts_with(kRemove)) {
      line.remove_prefix(kRemove.size());
      if (line == first_name || !IsCabinetNameOfSet(line, first_name)) return std::nullopt;
      plan.stale.emplace_back(line);
    } else {
      return std::nullopt;
    }
  }
  if (plan.renames.empty()) return std::nullopt;
  return plan;
}

bool IsRegularFileAt(int folder_fd, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode);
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

}  // namespace

std::string CabCommitJournalName(const std::string& first_name) {
  return "." + first_name + std::string(kCommitJournalSuffix);
}

bool IsCabinetNameOfSet(std::string_view name, const std::string& first_name) {
  if (name == first_name) return true;
  if (!IsPlainName(name)) return false;
  for (int number = 2; number <= kMaxCabinetNumber; ++number) {
    if (CabContinuationName(first_name, number) == name) return true;
  }
  return false;
}

CabStatus WriteCabCommitJournal(int folder_fd, const std::string& first_name,
                                const CabCommitPlan& plan) {
  std::string text(kHeader);
  for (const auto& [temp, final_name] : plan.renames) {
    text.append(kRename).append(temp).append(1, '\t').append(final_name).append(1, '\n');
  }
  for (const std::string& name : plan.stale) text.append(kRemove).append(name).append(1, '\n');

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

CabStatus CarryOutCabCommit(int folder_fd, const CabCommitPlan& plan,
                            std::vector<std::string>* removed) {
  // A temporary cabinet no longer there was renamed by a commit a kill stopped.
  for (const auto& [temp, final_name] : plan.renames) {
    if (!IsRegularFileAt(folder_fd, temp)) continue;
    if (::renameat(folder_fd, temp.c_str(), folder_fd, final_name.c_str()) != 0) {
      return CabStatus::kWriteFailed;
    }
  }
  if (::fsync(folder_fd) != 0) return CabStatus::kWriteFailed;
  for (const std::string& name : plan.stale) {
    if (::unlinkat(folder_fd, name.c_str(), 0) == 0 && removed != nullptr) {
      removed->push_back(name);
    }
  }
  return CabStatus::kOk;
}

CabStatus FinishCabCommit(int folder_fd, const std::string& first_name,
                          std::vector<std::string>* removed) {
  const std::string journal_name = CabCommitJournalName(first_name);
  const std::optional<std::string> text = ReadJournal(folder_fd, journal_name);
  if (!text) return CabStatus::kOk;
  const std::optional<CabCommitPlan> plan = ParseJournal(*text, first_name);
  if (!plan) return CabStatus::kOk;
  if (const CabStatus done = CarryOutCabCommit(folder_fd, *plan, removed);
      done != CabStatus::kOk) {
    return done;
  }
  if (::unlinkat(folder_fd, journal_name.c_str(), 0) != 0 && errno != ENOENT) {
    return CabStatus::kWriteFailed;
  }
  return ::fsync(folder_fd) == 0 ? CabStatus::kOk : CabStatus::kWriteFailed;
}

CabStatus FinishPendingCabCommit(const std::string& path, bool take_lock) {
  const PathParts parts = SplitPath(path);
  fs::UniqueFd folder(::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return CabStatus::kOk;  // the reader reports the path itself
  const std::string journal_name = CabCommitJournalName(parts.name);
  if (::faccessat(folder.Get(), journal_name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
    return CabStatus::kOk;
  }
  // Waits for a run that is putting its set in place; a first cabinet not yet renamed into
  // place (a set written for the first time) has nothing to lock.
  ArchiveLock lock;
  if (take_lock) lock.Lock(path, ArchiveLock::Mode::kExclusive);
  return FinishCabCommit(folder.Get(), parts.name);
}

}  // namespace kovalt
