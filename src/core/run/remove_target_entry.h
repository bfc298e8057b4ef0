// RemoveTargetEntry: removes one file or folder of a comparison folder.
#pragma once

#include <string_view>

#include "core/compare/gather.h"

namespace kovalt {

struct CSyncParam;

// Run log line when a delete target lies inside a ZIP archive; the archive and the entry
// follow. Such entries are not deleted: the row reports the removal as failed.
inline constexpr std::string_view kZipEntryNotDeletedLog =
    "RemoveTargetEntry: entries inside a ZIP archive are not deleted: ";

// Removes entry (a path relative to folder) from the local comparison folder `folder`, entry
// number folder_index of the run, starting at the run's open root of that entry (or at the
// folder the path names, for callers without one). The path is walked one folder at a time
// without following links, so a link swapped in after the scan
// cannot redirect the removal outside the folder; a link itself is removed as a link. A folder
// is removed only when empty. A file's read-only attribute is handled first as a copy's
// destination would be. Returns 1 removed, 0 failed (also a missing intermediate folder), or
// the negative outcome of the attribute step (-2 cancelled). An entry listed from a ZIP archive
// is left in the archive and gives 0, with a line in the run log.
int RemoveTargetEntry(std::string_view folder, int folder_index, const CGather& entry,
                      CSyncParam& param);

}  // namespace kovalt
