// The reader and the writer an LZH target hands out. Both work on a private file: an entry to
// read is extracted into one whole first (its size and CRC checked before a byte is handed
// on), and a file to write is staged in one until its Commit adds it to the archive's rewrite.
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

class LzhStagedWriter final : public TargetWriter {
 public:
  // Adds the staged file (its path) to the archive's rewrite.
  using AddStaged = std::function<TargetStatus(const std::string& staged_path)>;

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
