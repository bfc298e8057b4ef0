// The copy between two local targets: the kernel copies the bytes (copy_file_range) where it
// can, and the new file takes the source's times to the nanosecond, its permission bits and,
// where the copier may give it, its owner.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/backends/local/kernel_copy.h"
#include "core/backends/local/local_target.h"
#include "core/backends/local/local_writer.h"
#include "core/target/copy_entry.h"
#include "core/target/relative_path.h"

namespace kovalt {
namespace {

// Only the rwx bits of owner, group and others go to the copy; set-id and sticky bits are left
// behind.
constexpr std::uint32_t kPermissionBits = 0777;

TargetTime TimeOf(const timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

}  // namespace

TargetResult<CopiedEntry> LocalTarget::CopyFromSameBackEnd(FolderTarget& source,
                                                          std::string_view source_path,
                                                          std::string_view path,
                                                          const CopyControl& control) {
  // Only a local source can hand over a descriptor; any other back end goes through the base
  // class's generic copy.
  auto* local = dynamic_cast<LocalTarget*>(&source);
  if (local == nullptr) return FolderTarget::CopyFromSameBackEnd(source, source_path, path,
                                                                 control);
  TargetResult<std::string> from = CleanRelativePath(source_path);
  if (!from) return std::move(from).Error();
  TargetResult<std::string> clean = CleanRelativePath(path);
  if (!clean) return std::move(clean).Error();
  // An empty clean path names the root, which cannot be written as a file.
  if (clean->empty()) return ErrnoError(EISDIR, *clean);

  struct stat st {};
  TargetResult<fs::UniqueFd> in = local->OpenFile(*from, st);
  if (!in) return std::move(in).Error();
  // Sequential read-ahead is asked for only when the file is larger than one kernel copy chunk (16
  // MiB).
  if (st.st_size > static_cast<off_t>(kKernelCopyChunk)) {
    ::posix_fadvise(in->Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  // The destination's root is made when missing, and its folder is opened for reading because the
  // writer may flush it.
  TargetResult<LocalPlace> place = PlaceOf(*clean, true, O_RDONLY);
  if (!place) return std::move(place).Error();
  WriteOptions options;
  // The source's times, permission bits and status size travel to the new file through the write
  // options.
  options.modified = TimeOf(st.st_mtim);
  options.accessed = TimeOf(st.st_atim);
  options.permissions = static_cast<std::uint32_t>(st.st_mode) & kPermissionBits;
  options.expected_size = static_cast<std::uint64_t>(st.st_size);
  // Unlike OpenWrite, which passes nullopt, the source's status goes to the writer along with the
  // options.
  TargetResult<std::unique_ptr<LocalWriter>> writer =
      LocalWriter::Open(std::move(*place), {*clean, options, options_.fsync, st},
                        [this] { return NextTempName(); });
  if (!writer) return std::move(writer).Error();

  std::uint64_t written = 0;
  const int copied = CopyFileBytes(in->Get(), (*writer)->Fd(),
                                   static_cast<std::uint64_t>(st.st_size), control, written);
  // A failed or stopped copy returns before Commit; the error carries the destination path.
  if (copied != 0) return ErrnoError(copied, *clean);
  if (TargetStatus committed = (*writer)->Commit(); !committed) {
    return std::move(committed).Error();
  }
  // written is what was actually copied, which may differ from st_size for files that grew or are
  // produced only when read.
  return CopiedEntry{written, *options.modified};
}

}  // namespace kovalt
