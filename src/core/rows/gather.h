// CGather: one listed file or folder of a folder target.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/path_join.h"
// The kind numbers a record carries, and the questions asked of them.
#include "core/target/target_kind.h"

namespace kovalt {

// Relative paths use kPathSeparator: an entry in the root is "name.txt", a deeper one
// "/sub/name.txt".

struct CGather {
  std::string relative_path;  // UTF-8; of any length (only stored rows cut it)
  std::int64_t time = 0;      // seconds since 1970 UTC, negative before; 0 unknown
  std::uint64_t size = 0;     // bytes; 0 for folders
  std::uint16_t kind = 0;     // back end that listed it
  std::uint8_t present = 0;   // set by pairing: 1 found at the comparison folder
  std::uint8_t folder = 0;    // 1 for a folder record
  std::int32_t folder_index = 0;  // comparison folder the record was paired with
  // The listing's own copy of relative_path (a path store entry) when the record was loaded
  // from a scan map, else nullptr. Rows made from the record name it instead of copying.
  const char* path_entry = nullptr;

  bool operator==(const CGather& other) const {
    return relative_path == other.relative_path && time == other.time && size == other.size &&
           kind == other.kind && present == other.present && folder == other.folder &&
           folder_index == other.folder_index;
  }
};

}  // namespace kovalt
