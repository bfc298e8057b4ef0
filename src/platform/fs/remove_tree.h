// Removal of a folder with everything in it, safe against links planted inside it.
#pragma once

#include <filesystem>
#include <system_error>

namespace kovalt::fs {

// Removes path and, when it is a folder, everything below it. Symbolic links are removed as
// links and never followed, so nothing outside the tree is touched, even when a folder inside
// is swapped for a link while the removal runs. A folder made unwritable inside the tree is
// made writable first, so that it can be emptied. Returns false and sets ec (the first error
// met) when something could not be removed; as much as possible is removed regardless. A
// missing path is not an error.
bool RemoveTree(const std::filesystem::path& path, std::error_code& ec);

}  // namespace kovalt::fs
