// The names Kovalt gives its own temporary files and folders inside the folders of a sync set.
// Listings leave out exactly these; a user's file that merely looks alike is listed as any
// other. Every form Kovalt makes is tested here, in one place.
#pragma once

#include <string_view>

namespace kovalt {

// True for a name of one of Kovalt's own temporary forms:
// - a copy's temporary file, ".kvtmp-<host>-<pid>-<random>" (copy_temp_name.h);
// - a file being replaced whole, ".<name>.kvtmp-<12 hex digits>" (atomic_file.h);
// - the folder that keeps old versions until the backup archive is in place, ".kvtmp-keep"
//   (kept_versions.h).
bool IsOwnTempName(std::string_view name);

}  // namespace kovalt
