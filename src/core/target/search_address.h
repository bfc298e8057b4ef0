// Search addresses: a folder address with the pattern "*.*" appended ("/data/" becomes
// "/data/*.*"), the form a connected local folder entry holds.
#pragma once

#include <string>
#include <string_view>

#include "core/base/path_join.h"

namespace kovalt {

inline constexpr std::string_view kSearchPattern = "*.*";

// Returns the search address of a folder: a separator is added unless the folder is empty or
// already ends in one, then "*.*".
std::string SearchAddress(std::string_view folder);

// Returns the folder a search address names: without a leading "file://", without a trailing
// "*.*" or "*", and without trailing separators unless the folder is the root "/".
std::string_view FolderOfSearchAddress(std::string_view address);

// Returns the search address of subfolder `name` of the folder a search address names.
std::string SubfolderSearchAddress(std::string_view address, std::string_view name);

}  // namespace kovalt
