/*
 * Joins folder and relative path, dropping one leading separator from the path and adding a
 * separator only when the folder does not already end in one.
 */
#include "core/base/path_join.h"

namespace kovalt {

std::string JoinFolderPath(std::string_view folder, std::string_view relative_path) {
  std::string path(folder);
  relative_path = WithoutLeadingSeparator(relative_path);
  if (relative_path.empty()) return path;
  if (!path.empty() && path.back() != kPathSeparator) path.push_back(kPathSeparator);
  path.append(relative_path);
  return path;
}

}  // namespace kovalt
