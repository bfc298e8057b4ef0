// The last look at a comparison file before a run overwrites or deletes it: a file whose size
// or time differs from what the scan recorded was changed by someone else since, and the run
// leaves it alone.
#pragma once

#include <string_view>

#include "core/rows/gather.h"
#include "core/target/target_entry.h"

namespace kovalt {

struct CSyncParam;

inline constexpr std::string_view kChangedSinceScanLog =
    "比較後に変更されたため処理しませんでした: ";

// Reads the size and time of `name` in folder_fd again (without following a link) and compares
// them with the scan's record. When they differ, logs a line naming shown_path with the scanned
// and the present values and returns true. A file that has gone, or cannot be read, counts as
// unchanged: the operation that follows finds that out for itself.
bool ChangedSinceScan(int folder_fd, std::string_view name, std::string_view shown_path,
                      const CGather& scanned, CSyncParam& param);

// The same for an entry as its folder target's look-up gave it.
bool ChangedSinceScan(const TargetEntry& present, std::string_view shown_path,
                      const CGather& scanned, CSyncParam& param);

}  // namespace kovalt
