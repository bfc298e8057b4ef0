/*
 * Copies one local file or symbolic link into a folder; what is already there is replaced only by
 * a final rename. OpenCopySourceAt opens the source without following links and, for a link, reads
 * its target text. CopyIntoFolder then either recreates the link under a temporary name
 * (CopyLink), or streams the file into LocalWriter's temporary, converting its encoding when the
 * run asks, and commits it. CopyLocalFile does both steps for full paths and logs failures through
 * LogCopyError. On success, the destination record receives the written size and the source's
 * modification seconds.
 */
#include "core/run/copy_local_file.h"

#include "core/backends/local/kernel_copy.h"
#include "core/backends/local/local_writer.h"
#include "core/run/copy_progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "core/param/dest_attributes.h"
#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "core/remote/convert_block.h"
#include "platform/fs/write_all.h"

namespace kovalt {
namespace {

// Block of converted copies.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// A name collision on the temporary link is retried with the namer's next name, up to this many
// tries in all.
constexpr int kTempNameAttempts = 16;
constexpr mode_t kPermissionBits = 0777;

// A temporary entry between its creation and the rename: removed again unless committed.
class TempEntry {
 public:
  TempEntry(int folder_fd, std::string name) : folder_fd_(folder_fd), name_(std::move(name)) {}
  // Any early return after symlinkat therefore removes the temporary link, and the old destination
  // stays.
  ~TempEntry() {
    if (!committed_) ::unlinkat(folder_fd_, name_.c_str(), 0);
  }
  TempEntry(const TempEntry&) = delete;
  TempEntry& operator=(const TempEntry&) = delete;

  const char* Name() const { return name_.c_str(); }
  void Commit() { committed_ = true; }

 private:
  int folder_fd_;
  std::string name_;
  bool committed_ = false;
};

// The same with the code conversion of the run's encode-conversion index. Progress follows
// the bytes read; written counts the converted bytes.
int CopyConverted(int in, int out, int direction, int index, CopyProgress& progress,
                  const CSyncParam& param, std::uint64_t& written) {
  // The extra room holds bytes carried over from the previous block (those ConvertBlock did not
  // consume), placed in front of the next read.
  const auto buffer = std::make_unique<char[]>(kBlockSize + kConvertCarryMax);
  std::string converted;
  ConvertCarry carry;
  std::uint64_t read_total = 0;
  for (;;) {
    if (param.Stopped()) return ECANCELED;
    const auto carried = static_cast<std::size_t>(carry.count);
    std::memcpy(buffer.get(), carry.bytes.data(), carried);
    const ssize_t n = ::read(in, buffer.get() + carried, kBlockSize);
    if (n < 0) {
      // An interrupted read is simply retried.
      if (errno == EINTR) continue;
      return errno;
    }
    // A read of 0 bytes marks end of file; the final ConvertBlock call with last set can then
    // flush whatever remains in carry.
    const bool last = n == 0;
    converted.clear();
    ConvertBlock(direction, index,
                 std::string_view(buffer.get(), carried + static_cast<std::size_t>(n)), last,
                 carry, converted);
    if (const int error = fs::WriteAll(out, converted)) return error;
    written += converted.size();
    read_total += static_cast<std::uint64_t>(n);
    // Progress follows source bytes read, because the converted output can differ in length.
    progress.Update(read_total);
    if (last) return 0;
  }
}

// Keeps whole seconds only; the nanoseconds are dropped.
std::int64_t ListedTime(const timespec& time) { return time.tv_sec; }

// The owner a copy should end with, when it is not the copier's own: a replaced file goes back
// to the owner of the old one; a new file gets the source's owner (a privileged copier), or at
// least its group (a copier that belongs to it; the change fails harmlessly otherwise).
bool WantedOwner(bool had_old, const struct stat& old, const struct stat& source, uid_t& uid,
                 gid_t& gid) {
  // Example: an unprivileged copier making a new file gets uid -1 (owner left as is) and the
  // source's group. The function returns true only if that group differs from the copier's
  // effective group, so a needless chown is skipped.
  const bool privileged = ::geteuid() == 0;
  if (had_old) {
    uid = old.st_uid;
    gid = old.st_gid;
  } else {
    uid = privileged ? source.st_uid : static_cast<uid_t>(-1);
    gid = source.st_gid;
  }
  return (uid != static_cast<uid_t>(-1) && uid != ::geteuid()) || gid != ::getegid();
}

CopyResult Failed(int error, bool folder_missing = false) {
  return {kOutcomeCodeFailed, error, folder_missing};
}

// The failure of the local writer's step; may_be_missing: the step that finds a folder gone.
CopyResult FailedWith(const TargetError& error, bool may_be_missing) {
  // A read-only error gets its own code. Other errors use the errno value when one is given and
  // positive, and EIO otherwise. Only an ENOENT from a step passed may_be_missing marks the folder
  // as missing.
  if (error.kind == TargetErrorKind::kReadOnly) return Failed(kReadOnlyDestinationError);
  const int code = error.source == kErrnoErrorSource && error.code > 0 ? error.code : EIO;
  return Failed(code, may_be_missing && code == ENOENT);
}

TargetTime TimeOf(const timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

void ShowSucceeded(CSyncParam& param, std::string_view shown_name) {
  if (param.front_end) {
    param.front_end->ShowStatus(std::string(kCopySucceededStatus) + std::string(shown_name));
  }
}

CopyResult CopyLink(const CopySource& source, std::string_view shown_name,
                    const CopyTarget& target, bool had_old, const struct stat& old,
                    CGather& destination, CSyncParam& param) {
  std::string temp_name;
  for (int attempt = 0;; ++attempt) {
    temp_name = target.namer->Next();
    // EEXIST means the temporary name is taken, so the loop tries the next one. Any other error
    // ends the copy, and ENOENT marks the folder as missing.
    if (::symlinkat(source.link_target.c_str(), target.folder_fd, temp_name.c_str()) == 0) break;
    if (errno != EEXIST || attempt + 1 == kTempNameAttempts) return Failed(errno, errno == ENOENT);
  }
  TempEntry temp(target.folder_fd, std::move(temp_name));
  uid_t uid = 0;
  gid_t gid = 0;
  // Whether the ownership change works is ignored; the link is still renamed into place.
  if (WantedOwner(had_old, old, source.status, uid, gid)) {
    [[maybe_unused]] const int ignored =
        ::fchownat(target.folder_fd, temp.Name(), uid, gid, AT_SYMLINK_NOFOLLOW);
  }
  // With AT_SYMLINK_NOFOLLOW, the times are set on the link itself, not on what it points to.
  const timespec times[2] = {source.status.st_atim, source.status.st_mtim};
  if (::utimensat(target.folder_fd, temp.Name(), times, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::renameat(target.folder_fd, temp.Name(), target.folder_fd, target.name.c_str()) != 0) {
    return Failed(errno);
  }
  temp.Commit();
  // The fsync on the folder makes the rename's directory entry durable when the run asks for it.
  if (param.fsync != 0) ::fsync(target.folder_fd);
  // A link's recorded size is the length of its target text.
  destination.size = source.link_target.size();
  destination.time = ListedTime(source.status.st_mtim);
  ShowSucceeded(param, shown_name);
  return {kOutcomeCodeDone, 0, false};
}

}  // namespace

int OpenCopySourceAt(int folder_fd, const std::string& name, CopySource& source) {
  // The source is reset, so no field from an earlier call survives.
  source = CopySource{};
  // Non-blocking, so that a FIFO put in a file's place cannot hold the run up.
  source.fd.Reset(::openat(folder_fd, name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (source.fd) {
    if (::fstat(source.fd.Get(), &source.status) != 0) return errno;
    // FIFOs, devices, sockets and folders are refused with EINVAL.
    if (!S_ISREG(source.status.st_mode)) return EINVAL;
    // Sequential read-ahead advice is given only to files larger than one kernel copy chunk.
    if (source.status.st_size > static_cast<off_t>(kKernelCopyChunk)) {
      ::posix_fadvise(source.fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return 0;
  }
  // With O_NOFOLLOW, ELOOP signals that the last component is a link. Any other error is returned
  // as it is.
  if (errno != ELOOP) return errno;
  if (::fstatat(folder_fd, name.c_str(), &source.status, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  // When lstat shows something other than a link, ELOOP is returned unchanged.
  if (!S_ISLNK(source.status.st_mode)) return ELOOP;
  // The size lstat gives is only a hint (some file systems give 0); grow until the text fits.
  std::size_t room = std::max<std::size_t>(static_cast<std::size_t>(source.status.st_size), 64);
  for (;;) {
    // The buffer is one byte larger than room, so a full result reveals a cut text. For example,
    // with room 64, readlinkat returning 65 doubles room to 128 and the read is tried again.
    source.link_target.resize(room + 1);
    const ssize_t n =
        ::readlinkat(folder_fd, name.c_str(), source.link_target.data(), room + 1);
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) <= room) {
      source.link_target.resize(static_cast<std::size_t>(n));
      source.is_link = true;
      return 0;
    }
    room *= 2;
  }
}

int OpenCopySource(const std::string& path, CopySource& source) {
  const std::size_t cut = path.rfind(kPathSeparator);
  // "name" gives ".", "/name" gives "/", and "a/b/c" gives "a/b", with "c" as the name passed on.
  const std::string folder = cut == std::string::npos ? std::string(".")
                             : cut == 0               ? std::string(1, kPathSeparator)
                                                      : path.substr(0, cut);
  // An O_PATH descriptor is enough here, because it is used only as the base for the *at calls.
  const fs::UniqueFd folder_fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd) return errno;
  return OpenCopySourceAt(folder_fd.Get(), cut == std::string::npos ? path : path.substr(cut + 1),
                          source);
}

CopyResult CopyIntoFolder(CopySource& source, std::string_view shown_name, CopyTarget target,
                          CGather& destination, CSyncParam& param) {
  if (source.is_link) {
    struct stat old {};
    const bool had_old =
        ::fstatat(target.folder_fd, target.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A folder standing at the destination name is never replaced by a link.
    if (had_old && S_ISDIR(old.st_mode)) return Failed(EISDIR);
    // The rename would replace a read-only file like any other; read-only means "leave it".
    if (had_old && IsReadOnly(old)) return Failed(kReadOnlyDestinationError);
    return CopyLink(source, shown_name, target, had_old, old, destination, param);
  }

  // The local back end's writer: a temporary beside the destination that takes the source's
  // times, permission bits and owner and is renamed over the destination at its commit.
  LocalWriteRequest request;
  request.path = std::move(target.path);
  request.options.modified = TimeOf(source.status.st_mtim);
  request.options.accessed = TimeOf(source.status.st_atim);
  request.options.permissions = static_cast<std::uint32_t>(source.status.st_mode) & kPermissionBits;
  request.options.expected_size = static_cast<std::uint64_t>(source.status.st_size);
  request.fsync = param.fsync != 0;
  request.source = source.status;
  LocalWriter writer(LocalPlace{fs::UniqueFd(), target.folder_fd, std::move(target.name)},
                     std::move(request));
  // The old destination is examined before any temporary is made; a failure here leaves nothing
  // behind.
  if (const TargetStatus looked = writer.LookAtOld(); !looked) {
    return FailedWith(looked.Error(), false);
  }

  const auto size = static_cast<std::uint64_t>(source.status.st_size);
  CopyProgress progress(param.front_end, param.progress.get(), size, shown_name);
  CopyTempNamer* const namer = target.namer;
  // The namer is passed through a lambda, so LocalWriter asks it for a fresh name each time it
  // needs one.
  if (const TargetStatus made = writer.MakeTemp([namer] { return namer->Next(); }); !made) {
    return FailedWith(made.Error(), true);
  }

  std::uint64_t written = 0;
  const int index = param.back_ends.local.encode_conversion;
  // The conversion direction follows the destination's kind: toward a share it is an upload,
  // otherwise a download.
  const int direction = IsShareKind(destination.kind) ? kConvertUpload : kConvertDownload;
  CopyControl control;
  control.stop = param.stop;
  control.progress = [&progress](std::uint64_t done) { progress.Update(done); };
  // A conversion index routes the bytes through CopyConverted. Otherwise CopyFileBytes copies size
  // bytes, honours the stop flag and reports progress through control.
  const int copied =
      IsConversion(index)
          ? CopyConverted(source.fd.Get(), writer.Fd(), direction, index, progress, param, written)
          : CopyFileBytes(source.fd.Get(), writer.Fd(), size, control, written);
  // An uncommitted writer takes its temporary with it: the old destination stays.
  if (copied == ECANCELED) return {kOutcomeCodeCancelled, 0, false};
  if (copied != 0) return Failed(copied);
  if (const TargetStatus committed = writer.Commit(); !committed) {
    return FailedWith(committed.Error(), false);
  }

  // The written byte count is used instead of the source size, because a converted copy can differ
  // in length.
  destination.size = written;
  destination.time = ListedTime(source.status.st_mtim);
  progress.Finish();
  ShowSucceeded(param, shown_name);
  return {kOutcomeCodeDone, 0, false};
}

int CopyLocalFile(std::string_view source_path, std::string_view destination_path,
                  CGather& destination, CSyncParam& param) {
  const std::string source_z(source_path);
  CopySource source;
  if (const int error = OpenCopySource(source_z, source)) {
    LogCopyError(param, source_path, error);
    return kOutcomeCodeFailed;
  }
  const std::size_t cut = destination_path.rfind(kPathSeparator);
  // The path is split the same way as in OpenCopySource; here the folder is opened O_RDONLY.
  const std::string folder = cut == std::string_view::npos ? std::string(".")
                             : cut == 0 ? std::string(1, kPathSeparator)
                                        : std::string(destination_path.substr(0, cut));
  fs::UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd) {
    LogCopyError(param, destination_path, errno);
    return kOutcomeCodeFailed;
  }
  CopyTempNamer namer;
  // The target carries the folder descriptor, the bare name, the full path and the namer. The
  // namer and folder_fd outlive the CopyIntoFolder call that uses them.
  CopyTarget target{folder_fd.Get(),
                          std::string(destination_path.substr(cut == std::string_view::npos
                                                                  ? 0
                                                                  : cut + 1)),
                          std::string(destination_path), &namer};
  const std::size_t name_at = source_path.rfind(kPathSeparator);
  const std::string_view shown_name =
      name_at == std::string_view::npos ? source_path : source_path.substr(name_at + 1);
  const CopyResult result =
      CopyIntoFolder(source, shown_name, std::move(target), destination, param);
  // Only failures are logged; a cancelled copy returns its outcome without a log line.
  if (result.outcome == kOutcomeCodeFailed) LogCopyError(param, destination_path, result.error);
  return result.outcome;
}

void LogCopyError(CSyncParam& param, std::string_view path, int error) {
  std::string line = "Copy Error: ";
  line += path;
  line += " (";
  // Read-only and ELOOP get their own wording; any other code is logged with the standard errno
  // text.
  if (error == kReadOnlyDestinationError) {
    line += "read-only file";
  } else if (error == ELOOP) {
    line += "a symbolic link is on the way; links are not followed";
  } else {
    line += std::generic_category().message(error);
  }
  line += ")";
  LogLine(param.log_text, line);
}

}  // namespace kovalt
