#include "core/base/copy_temp_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

constexpr std::size_t kHostTagLength = 8;
constexpr std::time_t kForeignTempAge = 60 * 60;  // seconds without change

bool IsHexDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The text of a commit journal of the open folder, at most 4 MiB of it; empty when it
// cannot be read.
std::string ReadJournalText(int folder_fd, const std::string& name) {
  constexpr std::size_t kMaxBytes = 4 << 20;
  const fs::UniqueFd fd(::openat(folder_fd, name.c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::string text(std::min(static_cast<std::size_t>(st.st_size), kMaxBytes), '\0');
  std::size_t done = 0;
  for (ssize_t got; done < text.size() &&
                    (got = ::read(fd.Get(), text.data() + done, text.size() - done)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

// Every tab- or line-separated field of a journal's text.
void AddJournalFields(std::string_view text, std::set<std::string, std::less<>>& fields) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\t\n");
    if (end != 0) fields.emplace(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// The names of the open folder that wanted accepts. The folder is listed through a
// descriptor of its own: folder_fd's position stays as it is. The records are read straight
// from it, as the scan reads them.
template <typename Wanted>
std::vector<std::string> ListNames(int folder_fd, Wanted wanted) {
  std::vector<std::string> names;
  const fs::UniqueFd list_fd(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!list_fd) return names;
  alignas(dirent64) char buffer[8192];
  for (ssize_t got; (got = ::getdents64(list_fd.Get(), buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (wanted(std::string_view(entry->d_name))) names.emplace_back(entry->d_name);
    }
  }
  return names;
}

struct TempParts {
  std::string_view host;
  long pid = 0;
};

// Splits ".kvtmp-<host>-<pid>-<random>"; false when name has another form.
bool ParseTempName(std::string_view name, TempParts& parts) {
  if (!name.starts_with(kCopyTempPrefix)) return false;
  name.remove_prefix(kCopyTempPrefix.size());
  const std::size_t dash1 = name.find('-');
  if (dash1 != kHostTagLength) return false;
  const std::size_t dash2 = name.find('-', dash1 + 1);
  if (dash2 == std::string_view::npos) return false;
  parts.host = name.substr(0, dash1);
  const std::string_view pid = name.substr(dash1 + 1, dash2 - dash1 - 1);
  const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), parts.pid);
  return IsHexDigits(parts.host) && error == std::errc() && end == pid.data() + pid.size() &&
         parts.pid > 0 && IsHexDigits(name.substr(dash2 + 1));
}

}  // namespace

bool IsCopyTempName(std::string_view name) {
  TempParts parts;
  return ParseTempName(name, parts);
}

std::string CopyTempHostTag() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::string tag;
  if (in >> id) {
    for (const char c : id) {
      if (IsHexDigits(std::string_view(&c, 1))) tag += c;
      if (tag.size() == kHostTagLength) return tag;
    }
  }
  return std::string(kHostTagLength, '0');
}

CopyTempNamer::CopyTempNamer()
    : host_(CopyTempHostTag()), pid_(static_cast<long>(::getpid())),
      random_(std::random_device{}()) {}

std::string CopyTempNamer::Next() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(kCopyTempPrefix);
  name += host_;
  name += '-';
  name += std::to_string(pid_);
  name += '-';
  std::uint64_t bits = random_();
  for (int i = 0; i < 12; ++i, bits >>= 4) name += kHex[bits & 0xF];
  return name;
}

bool IsStaleCopyTemp(std::string_view name, const struct stat& st, std::string_view host,
                     long own_pid) {
  TempParts parts;
  if (!ParseTempName(name, parts)) return false;
  if (parts.host == host) {
    if (parts.pid == own_pid) return false;
    return ::kill(static_cast<pid_t>(parts.pid), 0) != 0 && errno == ESRCH;
  }
  // A copy on another machine keeps changing its file while it runs.
  return std::time(nullptr) - st.st_ctim.tv_sec > kForeignTempAge;
}

int RemoveStaleCopyTemps(int folder_fd, std::string_view host, long own_pid) {
  const std::vector<std::string> names =
      ListNames(folder_fd, [](std::string_view name) { return IsCopyTempName(name); });
  std::vector<std::string> stale;
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode) && IsStaleCopyTemp(name, st, host, own_pid)) stale.push_back(name);
  }
  if (stale.empty()) return 0;
  // Listed only now: a process found gone put its journal in place, if at all, before it went.
  std::set<std::string, std::less<>> journaled;
  for (const std::string& journal : ListNames(folder_fd, [](std::string_view name) {
         return name.starts_with('.') && name.ends_with(kCommitJournalSuffix);
       })) {
    AddJournalFields(ReadJournalText(folder_fd, journal), journaled);
  }

  int removed = 0;
  for (const std::string& name : stale) {
    if (journaled.contains(name)) continue;
    if (::unlinkat(folder_fd, name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace kovalt
