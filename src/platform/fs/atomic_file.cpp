#include "platform/fs/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/fs/unique_fd.h"
#include "platform/fs/write_all.h"

namespace kovalt::fs {
namespace {

constexpr int kTempNameAttempts = 16;
// Leaves room for the dot, the marker and the random part within the 255-byte name limit.
constexpr std::size_t kTempStemMax = 200;
constexpr std::size_t kReadChunk = 64 * 1024;

std::error_code LastError() { return {errno, std::generic_category()}; }

// Returns at most max bytes of name without cutting a UTF-8 sequence apart.
std::string_view Utf8Prefix(std::string_view name, std::size_t max) {
  if (name.size() <= max) return name;
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

constexpr std::string_view kTempMarker = ".kvtmp-";
constexpr std::size_t kTempRandomDigits = 12;

// Returns a hidden temporary name derived from the target's name, so that a leftover after a
// crash shows which file it belonged to.
std::string TempName(std::string_view target_name, std::mt19937_64& rng) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".";
  name += Utf8Prefix(target_name, kTempStemMax);
  name += kTempMarker;
  std::uint64_t bits = rng();
  for (std::size_t i = 0; i < kTempRandomDigits; ++i, bits >>= 4) name += kHex[bits & 0xF];
  return name;
}

// The temporary file between its creation and the rename: removed again unless committed.
class TempFile {
 public:
  TempFile(int dir_fd, std::string name, UniqueFd fd)
      : dir_fd_(dir_fd), name_(std::move(name)), fd_(std::move(fd)) {}
  ~TempFile() {
    fd_.Reset();
    if (!committed_) ::unlinkat(dir_fd_, name_.c_str(), 0);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int Fd() const { return fd_.Get(); }
  const std::string& Name() const { return name_; }
  UniqueFd& Handle() { return fd_; }
  void Commit() { committed_ = true; }

 private:
  int dir_fd_;
  std::string name_;
  UniqueFd fd_;
  bool committed_ = false;
};

}  // namespace

bool IsAtomicTempName(std::string_view name) {
  // The dot, a target name of at least one byte, the marker and the random digits.
  if (name.size() < 2 + kTempMarker.size() + kTempRandomDigits || name.front() != '.') {
    return false;
  }
  const std::string_view random = name.substr(name.size() - kTempRandomDigits);
  const std::string_view before = name.substr(0, name.size() - kTempRandomDigits);
  return before.ends_with(kTempMarker) &&
         std::all_of(random.begin(), random.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         std::error_code& ec, mode_t mode) {
  ec.clear();
  const std::string target = path.filename().native();
  if (target.empty() || target == "." || target == "..") {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";

  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) {
    ec = LastError();
    return false;
  }

  // The temporary file lies in the same folder so that the rename stays on one file system.
  std::mt19937_64 rng(std::random_device{}());
  std::optional<TempFile> temp;
  for (int attempt = 0; attempt < kTempNameAttempts && !temp; ++attempt) {
    std::string name = TempName(target, rng);
    int fd = ::openat(dir.Get(), name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      temp.emplace(dir.Get(), std::move(name), UniqueFd(fd));
    } else if (errno != EEXIST) {
      ec = LastError();
      return false;
    }
  }
  if (!temp) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }

  if (WriteAll(temp->Fd(), content) != 0) {
    ec = LastError();
    return false;
  }

  mode_t final_mode = mode & 07777;
  struct stat old {};
  if (::fstatat(dir.Get(), target.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode)) {
    final_mode = old.st_mode & 07777;
    // Only a privileged writer can hand the file back to its owner; others keep their own.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] int ignored = ::fchown(temp->Fd(), old.st_uid, old.st_gid);
    }
  }
  if (::fchmod(temp->Fd(), final_mode) != 0 || ::fsync(temp->Fd()) != 0 ||
      temp->Handle().Close() != 0) {
    ec = LastError();
    return false;
  }
  if (::renameat(dir.Get(), temp->Name().c_str(), dir.Get(), target.c_str()) != 0) {
    ec = LastError();
    return false;
  }
  temp->Commit();
  // The new content is in place either way; some file systems refuse to sync a folder, and
  // reporting failure now would claim the old file is still there.
  ::fsync(dir.Get());
  return true;
}

namespace {

// Reads the open file fd, whose status is st, into content; see ReadWholeFile.
bool ReadOpened(int fd, const struct stat& st, std::string& content, std::error_code& ec,
                std::size_t max_bytes) {
  // The size is only a hint (files can grow while read, /proc files report 0); it never
  // decides an allocation beyond the caller's limit.
  if (st.st_size > 0) {
    content.reserve(std::min({static_cast<std::size_t>(st.st_size), max_bytes,
                              std::size_t{64} * 1024 * 1024}));
  }
  for (;;) {
    const std::size_t used = content.size();
    const std::size_t room = max_bytes - used;
    // One byte past the limit tells a file of exactly max_bytes from a longer one.
    const std::size_t want = room < kReadChunk ? room + 1 : kReadChunk;
    content.resize(used + want);
    ssize_t n = ::read(fd, content.data() + used, want);
    if (n < 0) {
      if (errno == EINTR) {
        content.resize(used);
        continue;
      }
      ec = LastError();
      content.clear();
      return false;
    }
    content.resize(used + static_cast<std::size_t>(n));
    if (n == 0) return true;
    if (content.size() > max_bytes) {
      ec = std::make_error_code(std::errc::file_too_large);
      content.clear();
      return false;
    }
  }
}

// Returns whether st is a regular file of at most max_bytes; otherwise sets ec.
bool IsRegularWithin(const struct stat& st, std::size_t max_bytes, std::error_code& ec) {
  if (S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    ec = std::make_error_code(std::errc::file_too_large);
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& content,
                   std::error_code& ec, std::size_t max_bytes) {
  ec.clear();
  content.clear();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    ec = LastError();
    return false;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    ec = LastError();
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  return ReadOpened(fd.Get(), st, content, ec, max_bytes);
}

bool ReadRegularFile(const std::filesystem::path& path, std::string& content,
                     std::error_code& ec, std::size_t max_bytes) {
  ec.clear();
  content.clear();
  // Looked at before opening: opening a device can act on it (rewind a tape, raise a line).
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    ec = LastError();
    return false;
  }
  if (!IsRegularWithin(st, max_bytes, ec)) return false;
  // The path may have been replaced since; without O_NONBLOCK opening a FIFO would wait for
  // a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    ec = LastError();
    return false;
  }
  if (::fstat(fd.Get(), &st) != 0) {
    ec = LastError();
    return false;
  }
  if (!IsRegularWithin(st, max_bytes, ec)) return false;
  // Reads of a regular file then block as usual (some network file systems honour the flag).
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ec = LastError();
    return false;
  }
  return ReadOpened(fd.Get(), st, content, ec, max_bytes);
}

}  // namespace kovalt::fs
