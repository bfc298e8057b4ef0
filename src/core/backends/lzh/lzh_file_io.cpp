/*
 * Implements the readers and the staged writer. LzhExtractedReader reads its file sequentially
 * with read, and LzhMemoryReader copies out of its string from a running position; both return 0
 * at the end. LzhStagedWriter appends each Write to its file and hands the descriptor to add_
 * once, in Commit. Its destructor closes the file and unlinks any staged path.
 */
#include "core/backends/lzh/lzh_file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fs/write_all.h"

namespace kovalt {

LzhExtractedReader::LzhExtractedReader(fs::UniqueFd file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {}

TargetResult<std::size_t> LzhExtractedReader::Read(std::span<char> buffer) {
  // After one read error, every later call returns 0 bytes, as at the end.
  if (failed_) return std::size_t{0};
  for (;;) {
    const ssize_t n = ::read(file_.Get(), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    failed_ = true;
    return ErrnoError(errno, path_);
  }
}

TargetResult<std::size_t> LzhMemoryReader::Read(std::span<char> buffer) {
  const std::size_t count = std::min(buffer.size(), bytes_.size() - at_);
  std::copy_n(bytes_.data() + at_, count, buffer.data());
  at_ += count;
  return count;
}

LzhStagedWriter::LzhStagedWriter(fs::UniqueFd file, std::string staged_path, std::string path,
                                 AddStaged add)
    : file_(std::move(file)),
      staged_path_(std::move(staged_path)),
      path_(std::move(path)),
      add_(std::move(add)) {}

LzhStagedWriter::~LzhStagedWriter() {
  file_.Reset();
  if (!staged_path_.empty()) ::unlink(staged_path_.c_str());
}

TargetStatus LzhStagedWriter::Write(std::string_view bytes) {
  if (done_ || !file_) return TargetLayerError(TargetErrorKind::kIo, "written already", path_);
  if (const int error = fs::WriteAll(file_.Get(), bytes); error != 0) {
    return ErrnoError(error, path_);
  }
  return {};
}

TargetStatus LzhStagedWriter::Commit() {
  if (done_ || !file_) return TargetLayerError(TargetErrorKind::kIo, "written already", path_);
  // Set before add_ runs, so even a failed add cannot be committed again.
  done_ = true;
  TargetStatus added = add_(file_.Get());
  file_.Reset();
  return added;
}

}  // namespace kovalt
