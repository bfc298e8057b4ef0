// The test that a relative path from outside (a saved list) stays inside its folder.
#pragma once

#include <string_view>

namespace kovalt {

// Returns false when the path holds a NUL or a ".." component. Both separators count here,
// so that a list made on Windows cannot climb out either.
bool IsSafeRelativePath(std::string_view path);

}  // namespace kovalt
