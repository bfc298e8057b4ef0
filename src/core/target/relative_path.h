// The relative paths folder targets take, made into the one form back ends work with:
// components joined by '/', no leading or trailing '/', "" for the root.
#pragma once

#include <string>
#include <string_view>

#include "core/target/target_result.h"

namespace kovalt {

// Returns path ("name", "/sub/name" or "sub/name") in the back ends' form, or kBadPath when a
// component is empty, "." or "..", or the path holds a NUL: such a path could leave the root.
TargetResult<std::string> CleanRelativePath(std::string_view path);

// Returns the folder part of a clean path ("" for an entry in the root).
std::string_view ParentOfClean(std::string_view clean);

// Returns the last component of a clean path.
std::string_view NameOfClean(std::string_view clean);

// Returns clean folder path joined with a name.
std::string JoinClean(std::string_view folder, std::string_view name);

}  // namespace kovalt
