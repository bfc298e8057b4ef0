// An entry of a folder target open for reading.
#pragma once

#include <cstddef>
#include <span>

#include "core/target/target_result.h"

namespace kovalt {

class TargetReader {
 public:
  virtual ~TargetReader() = default;

  // Reads the next bytes into buffer. Returns how many were read; 0 at the end of the entry,
  // after the back end has checked what it can (an archive its checksum). Read again after an
  // error gives nothing more.
  virtual TargetResult<std::size_t> Read(std::span<char> buffer) = 0;
};

}  // namespace kovalt
