// A local file open for reading.
#pragma once

#include "core/target/target_reader.h"
#include "platform/fs/unique_fd.h"

#include <string>

namespace kovalt {

// Owns its descriptor and reads it from the current offset; the path only labels errors.
class LocalReader final : public TargetReader {
 public:
  LocalReader(fs::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  TargetResult<std::size_t> Read(std::span<char> buffer) override;

 private:
  fs::UniqueFd fd_;
  // The clean relative path, given with every read error.
  std::string path_;
};

}  // namespace kovalt
