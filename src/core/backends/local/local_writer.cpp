#include "core/backends/local/local_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "core/param/dest_attributes.h"

namespace kovalt {
namespace {

constexpr int kTempNameAttempts = 16;
constexpr std::uint32_t kModeBits = 07777;

timespec Timespec(const TargetTime& time) {
  return {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)};
}

}  // namespace

LocalWriter::LocalWriter(LocalPlace place, LocalWriteRequest request) noexcept
    : place_(std::move(place)), request_(std::move(request)) {}

LocalWriter::~LocalWriter() {
  if (done_ || temp_name_.empty()) return;
  file_.Reset();
  ::unlinkat(place_.folder, temp_name_.c_str(), 0);
}

TargetResult<std::unique_ptr<LocalWriter>> LocalWriter::Open(
    LocalPlace place, LocalWriteRequest request,
    const std::function<std::string()>& next_temp_name) {
  auto writer = std::make_unique<LocalWriter>(std::move(place), std::move(request));
  if (TargetStatus looked = writer->LookAtOld(); !looked) return std::move(looked).Error();
  if (TargetStatus made = writer->MakeTemp(next_temp_name); !made) return std::move(made).Error();
  return writer;
}

TargetStatus LocalWriter::LookAtOld() {
  if (request_.options.known_absent) return {};
  const std::string& path = request_.path;
  if (::fstatat(place_.folder, place_.name.c_str(), &old_, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(old_.st_mode)) return ErrnoError(EISDIR, path);
    // The rename would replace a read-only file like any other; read-only means "leave it".
    if (IsReadOnly(old_)) {
      return TargetLayerError(TargetErrorKind::kReadOnly, "read-only file", path);
    }
    // Only a file is kept in its bits and owner: a link's bits are all set, and a link or a
    // FIFO is anyone's to make where the folder lets them.
    had_old_ = S_ISREG(old_.st_mode);
  } else if (errno != ENOENT) {
    return ErrnoError(errno, path);
  }
  return {};
}

TargetStatus LocalWriter::MakeTemp(const std::function<std::string()>& next_temp_name) {
  // Owner-only while it is written, when its bits are set at the end anyway. A new file is not
  // made with the bits asked for instead: a default ACL on the folder, or a file system with
  // bits of its own, would take from them what only the change at the end gives back.
  const bool bits_set_later = had_old_ || request_.options.permissions;
  const mode_t mode = bits_set_later ? 0600 : 0666;
  for (int attempt = 0;; ++attempt) {
    std::string name = next_temp_name();
    file_.Reset(::openat(place_.folder, name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (file_) {
      temp_name_ = std::move(name);
      return {};
    }
    if (errno != EEXIST || attempt + 1 == kTempNameAttempts) {
      return ErrnoError(errno, request_.path);
    }
  }
}

TargetStatus LocalWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_.Get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoError(errno, request_.path);
    }
    if (n == 0) return ErrnoError(EIO, request_.path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

TargetStatus LocalWriter::PutInPlace() {
  const std::string& path = request_.path;
  const char* temp = temp_name_.c_str();
  const char* name = place_.name.c_str();
  if (request_.options.known_absent) {
    if (::renameat2(place_.folder, temp, place_.folder, name, RENAME_NOREPLACE) == 0) return {};
    // EINVAL: a file system that cannot rename so; ENOSYS: a kernel (or sandbox) without the
    // call. The destination is then looked at as it would be otherwise.
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return ErrnoError(errno, path);
    request_.options.known_absent = false;
    if (TargetStatus looked = LookAtOld(); !looked) return looked;
    if (had_old_) {
      const fs::UniqueFd file(
          ::openat(place_.folder, temp, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (!file) return ErrnoError(errno, path);
      SetOwner(file.Get());
      const mode_t bits = request_.options.permissions ? *request_.options.permissions
                                                       : static_cast<std::uint32_t>(old_.st_mode);
      if (::fchmod(file.Get(), bits & kModeBits) != 0) return ErrnoError(errno, path);
    }
  }
  if (::renameat(place_.folder, temp, place_.folder, name) != 0) return ErrnoError(errno, path);
  return {};
}

void LocalWriter::SetOwner(int fd) const {
  if (!had_old_ && !request_.source) return;
  const uid_t own_uid = ::geteuid();
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
  if (had_old_) {
    uid = old_.st_uid;
    gid = old_.st_gid;
  } else if (request_.source) {
    if (own_uid == 0) uid = request_.source->st_uid;
    gid = request_.source->st_gid;
  }
  if ((uid != static_cast<uid_t>(-1) && uid != own_uid) || gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(fd, uid, gid);
  }
}

TargetStatus LocalWriter::Commit() {
  const std::string& path = request_.path;
  if (done_ || !file_) return TargetLayerError(TargetErrorKind::kIo, "written already", path);
  SetOwner(file_.Get());
  const WriteOptions& options = request_.options;
  const int fd = file_.Get();
  if (options.permissions) {
    if (::fchmod(fd, *options.permissions & kModeBits) != 0) return ErrnoError(errno, path);
  } else if (had_old_ && ::fchmod(fd, old_.st_mode & kModeBits) != 0) {
    return ErrnoError(errno, path);
  }
  if (options.modified) {
    const timespec times[2] = {
        options.accessed ? Timespec(*options.accessed) : timespec{0, UTIME_OMIT},
        Timespec(*options.modified)};
    if (::futimens(fd, times) != 0) return ErrnoError(errno, path);
  }
  if ((request_.fsync && ::fsync(fd) != 0) || file_.Close() != 0) {
    return ErrnoError(errno, path);
  }
  if (TargetStatus placed = PutInPlace(); !placed) return placed;
  done_ = true;
  // The new file is in place either way; a folder that refuses a flush does not undo that.
  if (request_.fsync) ::fsync(place_.folder);
  return {};
}

}  // namespace kovalt
