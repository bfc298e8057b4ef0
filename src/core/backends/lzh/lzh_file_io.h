// The readers and the writer an LZH target hands out. An entry to read is extracted whole
// first (its size and CRC checked before a byte is handed on): into memory when it is small,
// else into a private file. A file to write is staged in a private file until its Commit adds
// it to the archive's rewrite: a memory file when it is small, else a file in a private
// folder.
#pragma once

#include <functional>
#include <string>

#include "core/target/target_reader.h"
#include "core/target/target_writer.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

// Reads an extracted entry from its private file (open, already unlinked) from its start.
class LzhExtractedReader final : public TargetReader {
 public:
  LzhExtractedReader(fs::UniqueFd file, std::string path);

  TargetResult<std::size_t> Read(std::span<char> buffer) override;

 private:
  fs::UniqueFd file_;
  std::string path_;
  bool failed_ = false;
};

// Reads an entry extracted into memory.
class LzhMemoryReader final : public TargetReader {
 public:
  explicit LzhMemoryReader(std::string bytes) : bytes_(std::move(bytes)) {}

  TargetResult<std::size_t> Read(std::span<char> buffer) override;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

class LzhStagedWriter final : public TargetWriter {
 public:
  // Adds the staged file (open for reading) to the archive's rewrite.
  using AddStaged = std::function<TargetStatus(int staged_fd)>;

  // staged_path names the staged file, removed with the writer; empty for a memory file.
  LzhStagedWriter(fs::UniqueFd file, std::string staged_path, std::string path, AddStaged add);
  ~LzhStagedWriter() override;
  LzhStagedWriter(const LzhStagedWriter&) = delete;
  LzhStagedWriter& operator=(const LzhStagedWriter&) = delete;

  TargetStatus Write(std::string_view bytes) override;
  TargetStatus Commit() override;

 private:
  fs::UniqueFd file_;
  std::string staged_path_;
  std::string path_;
  AddStaged add_;
  bool done_ = false;
};

}  // namespace kovalt
