/*
 * Rejects a path holding a NUL byte or a component equal to "..", splitting at both '/' and '\\';
 * empty components, as in "a//b", pass.
 */
#include "core/base/safe_relative_path.h"

namespace kovalt {

bool IsSafeRelativePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace kovalt
