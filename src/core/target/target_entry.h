// One entry of a folder target as a listing or a look-up gives it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/target/target_error.h"

namespace kovalt {

// What an entry is. Links are reported as links, never as what they point to.
enum class TargetEntryType : std::uint8_t {
  kFile,
  kFolder,
  kLink,
  kSpecial,     // socket, FIFO or device: never copied
  kUnreadable,  // listed by name, but its details could not be had (see problem)
};

// A point in time: seconds since 1970 UTC (negative before) and the nanoseconds within.
struct TargetTime {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;

  bool operator==(const TargetTime&) const = default;
};

struct TargetEntry {
  std::string name;  // one component
  TargetEntryType type = TargetEntryType::kFile;
  TargetTime modified;  // as precise as the target keeps it (TargetTraits::time_precision)
  TargetTime accessed;  // zero where the target keeps no access time
  std::uint64_t size = 0;  // 0 for folders; the target text's length for links
  // Permission bits, where the target keeps them.
  std::optional<std::uint32_t> permissions;
  // Why a kUnreadable entry could not be read.
  std::shared_ptr<const TargetError> problem;
};

}  // namespace kovalt
