#include "core/archive/kept_versions.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <iterator>
#include <string>

#include "core/archive/whole_file_copy.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

constexpr std::string_view kRecordSuffix = ".rec";
// Records of the first form name no format: their archives are ZIP archives. The second form
// adds the format after the time.
constexpr std::string_view kRecordMagic = "kovalt-kept-1";
constexpr std::string_view kRecordMagicWithFormat = "kovalt-kept-2";
constexpr std::string_view kRecordEnd = "end";
constexpr std::string_view kFormatNames[] = {"zip", "lzh"};
constexpr int kIdAttempts = 64;

// A record: its fields, each ended by a NUL (no path or entry name holds one). The last
// field marks a record written whole.
std::string RecordText(const KeptVersion& version) {
  std::string text;
  const std::string time = std::to_string(version.time);
  const std::string_view format = kFormatNames[version.format == 1 ? 1 : 0];
  for (const std::string_view field :
       {kRecordMagicWithFormat, std::string_view(version.archive),
        std::string_view(version.entry_name), std::string_view(time), format, kRecordEnd}) {
    text += field;
    text += '\0';
  }
  return text;
}

bool ParseRecord(std::string_view text, KeptVersion& version) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    if (end == std::string_view::npos) return false;
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() == 5 && fields[0] == kRecordMagic) {
    version.format = 0;
  } else if (fields.size() == 6 && fields[0] == kRecordMagicWithFormat) {
    const auto* name = std::find(std::begin(kFormatNames), std::end(kFormatNames), fields[4]);
    if (name == std::end(kFormatNames)) return false;
    version.format = static_cast<int>(name - std::begin(kFormatNames));
  } else {
    return false;
  }
  if (fields.back() != kRecordEnd) return false;
  const auto [end, error] =
      std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), version.time);
  if (error != std::errc() || end != fields[3].data() + fields[3].size()) return false;
  version.archive = fields[1];
  version.entry_name = fields[2];
  return !version.archive.empty() && !version.entry_name.empty();
}

// True when the kept version id was kept by another process that still runs: a run in
// progress, which adds it to its archive itself, or keeps it when it cannot. Its record may
// be written before its file, and neither is touched by another run.
bool KeptByAnotherRunningProcess(std::string_view id) {
  long pid = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), pid);
  if (error != std::errc() || end == id.data() + id.size() || *end != '-' || pid <= 0 ||
      pid == static_cast<long>(::getpid())) {
    return false;
  }
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string ReadSmallFile(int folder_fd, const std::string& name) {
  // Only a regular file is a record: a FIFO of a record's name is neither waited on nor read.
  const fs::UniqueFd in(
      ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  std::string text;
  struct stat st {};
  if (!in || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(in.Get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() > (std::size_t{1} << 20)) return {};
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

bool KeepFolder::Open(int root_fd, bool create) {
  const std::string name(kKeepFolderName);
  if (create && ::mkdirat(root_fd, name.c_str(), 0700) != 0 && errno != EEXIST) return false;
  fd_.Reset(::openat(root_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Only a folder of this user's own that no one else may enter holds old versions: one
  // another user made beforehand would show them the files and let them take them away.
  struct stat st {};
  if (fd_ && (::fstat(fd_.Get(), &st) != 0 || st.st_uid != ::geteuid() ||
              (st.st_mode & 077) != 0)) {
    fd_.Reset();
    errno = EPERM;
  }
  return IsOpen();
}

int KeepFolder::Keep(int folder_fd, const std::string& name, KeptVersion& version,
                     bool flush) {
  if (!fd_) return EBADF;
  fs::UniqueFd record;
  for (int attempt = 0;; ++attempt) {
    version.id = std::to_string(::getpid()) + "-" + std::to_string(++counter_) + "-" +
                 std::to_string(std::time(nullptr));
    const std::string record_name = version.id + std::string(kRecordSuffix);
    record.Reset(::openat(fd_.Get(), record_name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (record) break;
    if (errno != EEXIST || attempt + 1 == kIdAttempts) return errno;
  }
  const std::string record_name = version.id + std::string(kRecordSuffix);
  int error = fs::WriteAll(record.Get(), RecordText(version));
  if (error == 0 && flush && ::fsync(record.Get()) != 0) error = errno;
  if (error == 0 && record.Close() != 0) error = errno;
  if (error == 0 &&
      ::linkat(folder_fd, name.c_str(), fd_.Get(), version.id.c_str(), 0) != 0) {
    // No link here (another file system, or one without links): the old bytes are copied.
    const std::string source = "/proc/self/fd/" + std::to_string(folder_fd) + "/" + name;
    const std::string copy = "/proc/self/fd/" + std::to_string(fd_.Get()) + "/" + version.id;
    if (!CopyWholeFile(source, copy)) error = errno != 0 ? errno : EIO;
  }
  if (error == 0 && flush && ::fsync(fd_.Get()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(fd_.Get(), version.id.c_str(), 0);
    ::unlinkat(fd_.Get(), record_name.c_str(), 0);
  }
  return error;
}

std::vector<KeptVersion> KeepFolder::List() const {
  std::vector<KeptVersion> versions;
  if (!fd_) return versions;
  const fs::UniqueFd list_fd(::openat(fd_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!list_fd) return versions;
  std::vector<std::string> records;
  alignas(dirent64) char buffer[8192];
  for (ssize_t got; (got = ::getdents64(list_fd.Get(), buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (name.size() > kRecordSuffix.size() && name.ends_with(kRecordSuffix)) {
        records.emplace_back(name);
      }
    }
  }
  for (const std::string& record : records) {
    KeptVersion version;
    version.id = record.substr(0, record.size() - kRecordSuffix.size());
    if (KeptByAnotherRunningProcess(version.id)) continue;
    struct stat st {};
    const bool has_file =
        ::fstatat(fd_.Get(), version.id.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode);
    if (has_file && ParseRecord(ReadSmallFile(fd_.Get(), record), version)) {
      versions.push_back(std::move(version));
    } else if (!has_file) {
      ::unlinkat(fd_.Get(), record.c_str(), 0);
    }
  }
  return versions;
}

void KeepFolder::Remove(const KeptVersion& version) const {
  if (!fd_) return;
  ::unlinkat(fd_.Get(), version.id.c_str(), 0);
  ::unlinkat(fd_.Get(), (version.id + std::string(kRecordSuffix)).c_str(), 0);
}

void KeepFolder::RemoveIfEmpty(int root_fd) {
  ::unlinkat(root_fd, std::string(kKeepFolderName).c_str(), AT_REMOVEDIR);
}

}  // namespace kovalt
