/*
 * Makes whole-file copies in two ways. CopyFileTo and CopyOpenFileTo create a new file (mode 0600,
 * O_EXCL) and fill it, trying a block clone first and then CopyBytes; they accept the result only
 * when its size equals the source's fstat size. CopyWholeFile instead copies into a temporary name
 * in the destination's folder, gives it the source's permission bits and times, syncs it and
 * renames it over the destination, unlinking the temporary on any failure. CopyBytes uses
 * copy_file_range at explicit offsets and falls back to pread/pwrite.
 */
#include "core/archive/whole_file_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/base/copy_temp_name.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

constexpr std::size_t kChunk = std::size_t{16} << 20;
constexpr std::size_t kBlock = std::size_t{1} << 20;

// Copies size bytes from the start of in to out, at explicit offsets: in may be a descriptor
// another owner holds (the archive's lock), whose offset is left alone.
bool CopyBytes(int in, int out, std::uint64_t size) {
  loff_t in_at = 0;
  loff_t out_at = 0;
  while (static_cast<std::uint64_t>(in_at) < size) {
    const ssize_t n = ::copy_file_range(in, &in_at, out, &out_at, kChunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // another file system, or no kernel copy: the loop below
    if (n == 0) return true;
  }
  // The read loop starts at in_at and out_at, wherever the kernel copy stopped, so bytes already
  // copied are never copied twice; it ends at end of file.
  std::unique_ptr<char[]> buffer(new char[kBlock]);
  for (;;) {
    const ssize_t n = ::pread(in, buffer.get(), kBlock, in_at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // pwrite may write fewer bytes than asked, so this loop writes the rest of the chunk.
    for (ssize_t at = 0; at < n;) {
      const ssize_t w =
          ::pwrite(out, buffer.get() + at, static_cast<std::size_t>(n - at), out_at);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      at += w;
      out_at += w;
    }
    in_at += n;
  }
}

}  // namespace

bool CopyFileTo(const std::string& source, const std::string& destination) {
  // O_NONBLOCK: a FIFO in the source's place is found no file, never waited on.
  fs::UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return in && CopyOpenFileTo(in.Get(), destination);
}

bool CopyOpenFileTo(int source_fd, const std::string& destination) {
  struct stat st {};
  if (::fstat(source_fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  fs::UniqueFd out(
      ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) return false;
  // FICLONE shares the source's blocks on file systems that support it; when it fails, the bytes
  // are copied instead.
  if (::ioctl(out.Get(), FICLONE, source_fd) != 0 &&
      !CopyBytes(source_fd, out.Get(), static_cast<std::uint64_t>(st.st_size))) {
    return false;
  }
  struct stat copied {};
  // The size check fails a copy whose source changed length meanwhile, and close is checked
  // because it can report a failed write.
  return ::fstat(out.Get(), &copied) == 0 && copied.st_size == st.st_size && out.Close() == 0;
}

bool CopyWholeFile(const std::string& source, const std::string& destination) {
  fs::UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!in || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::size_t slash = destination.rfind('/');
  // The temporary goes in the destination's own folder so the rename stays in one file system:
  // "/a/b.zip" gives "/a", "/b.zip" gives "/", "b.zip" gives ".".
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : destination.substr(0, slash));
  CopyTempNamer names;
  const std::string temp = folder + "/" + names.Next();
  fs::UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out) return false;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  // Permission bits and times are set and the data is synced before the rename, so the destination
  // never names a partly written file.
  if (!CopyBytes(in.Get(), out.Get(), static_cast<std::uint64_t>(st.st_size)) ||
      ::fchmod(out.Get(), st.st_mode & 07777) != 0 || ::futimens(out.Get(), times) != 0 ||
      ::fsync(out.Get()) != 0 || out.Close() != 0 ||
      ::rename(temp.c_str(), destination.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace kovalt
