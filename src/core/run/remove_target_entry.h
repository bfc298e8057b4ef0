// RemoveTargetEntry: removes one file or folder of a comparison folder.
#pragma once

#include <optional>
#include <string_view>

#include "core/rows/gather.h"
#include "core/target/target_error.h"

namespace kovalt {

struct CSyncParam;

// Run log line when a delete target lies inside a ZIP archive or a cabinet; the archive and
// the entry follow. Such entries are not deleted: the row reports the removal as failed.
inline constexpr std::string_view kArchiveEntryNotDeletedLog =
    "RemoveTargetEntry: entries inside ZIP archives and cabinets are not deleted: ";

// Removes entry (a path relative to folder) from comparison folder `folder`, entry number
// folder_index of the run, through that entry's folder target (or, for callers without one,
// the target the address names). Targets reach their entries without following links, so a
// link swapped in after the scan cannot redirect the removal outside the folder; a link itself
// is removed as a link. A folder is removed only when empty. A file changed since the scan is
// left (-1); its read-only attribute is handled first as a copy's destination would be, and
// put back when the file then stays. Returns 1 removed, 0 failed (also a missing or linked
// folder on the way), or the negative outcome of the attribute step (-2 cancelled). A target
// that cannot remove entries (a ZIP archive, a cabinet) keeps them and gives 0, with a line in the run
// log. On 0, reason (when given) receives what the back end said, when it said something.
int RemoveTargetEntry(std::string_view folder, int folder_index, const CGather& entry,
                      CSyncParam& param, std::optional<TargetError>* reason = nullptr);

}  // namespace kovalt
