// A file being written into a ZIP target: its bytes go into a private staging file, which is
// added to the archive's writer at Commit and removed either way. An abandoned writer adds
// nothing.
#pragma once

#include <functional>
#include <string>

#include "core/target/target_writer.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

class ZipStagedWriter final : public TargetWriter {
 public:
  // Adds the staged file (its path) to the archive.
  using AddStaged = std::function<TargetStatus(const std::string& staged_path)>;

  ZipStagedWriter(fs::UniqueFd file, std::string staged_path, std::string path, AddStaged add);
  ~ZipStagedWriter() override;
  ZipStagedWriter(const ZipStagedWriter&) = delete;
  ZipStagedWriter& operator=(const ZipStagedWriter&) = delete;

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
