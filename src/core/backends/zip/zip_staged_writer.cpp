/*
 * Streams an entry's bytes into its staging file and, at Commit, closes it and hands its path to
 * the add callback. The destructor unlinks the staging file whether or not Commit ran.
 */
#include "core/backends/zip/zip_staged_writer.h"

#include <unistd.h>

#include <cerrno>

namespace kovalt {

ZipStagedWriter::ZipStagedWriter(fs::UniqueFd file, std::string staged_path, std::string path,
                                 AddStaged add)
    : file_(std::move(file)),
      staged_path_(std::move(staged_path)),
      path_(std::move(path)),
      add_(std::move(add)) {}

ZipStagedWriter::~ZipStagedWriter() {
  file_.Reset();
  ::unlink(staged_path_.c_str());
}

TargetStatus ZipStagedWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_.Get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoError(errno, path_);
    }
    // A write that takes no bytes would loop forever, so it is reported as EIO.
    if (n == 0) return ErrnoError(EIO, path_);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

TargetStatus ZipStagedWriter::Commit() {
  if (done_ || !file_) return TargetLayerError(TargetErrorKind::kIo, "written already", path_);
  // Set before the close, so a Commit whose close fails cannot be tried again.
  done_ = true;
  if (file_.Close() != 0) return ErrnoError(errno, path_);
  return add_(staged_path_);
}

}  // namespace kovalt
