// An entry of a folder target being written. The bytes go into a temporary that takes the
// entry's place only at Commit (a rename, or what the back end has instead); a writer that is
// destroyed without a Commit is abandoned: its temporary goes, and the entry that was there
// stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/target/target_entry.h"
#include "core/target/target_result.h"

namespace kovalt {

// What a written entry is to carry besides its bytes. A back end applies what it can keep
// (TargetTraits): the times with kKeepsWriteTimes, the permission bits with kSetPermissions.
struct WriteOptions {
  std::optional<TargetTime> modified;
  std::optional<TargetTime> accessed;
  std::optional<std::uint32_t> permissions;
  std::uint64_t expected_size = 0;  // a hint; 0 when unknown
  // The caller has just looked and found nothing at the path: the writer need not look again.
  // Something put there meanwhile is found at the end and dealt with as by the writer's look.
  bool known_absent = false;
};

class TargetWriter {
 public:
  virtual ~TargetWriter() = default;

  // Appends bytes to the temporary.
  virtual TargetStatus Write(std::string_view bytes) = 0;

  // Puts the temporary in the entry's place with what the options asked for. After a failed
  // Commit the old entry is still there and the writer is done.
  virtual TargetStatus Commit() = 0;
};

}  // namespace kovalt
