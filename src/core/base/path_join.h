// Paths below a folder address: the separator, and joining a folder with a relative path.
#pragma once

#include <string>
#include <string_view>

namespace kovalt {

inline constexpr char kPathSeparator = '/';

// Returns a relative path ("/sub/name" or "sub/name") without its leading separator.
constexpr std::string_view WithoutLeadingSeparator(std::string_view relative_path) {
  if (relative_path.starts_with(kPathSeparator)) relative_path.remove_prefix(1);
  return relative_path;
}

// Returns folder joined with a relative path ("name" or "/sub/name") by one separator; the
// folder itself for an empty relative path.
std::string JoinFolderPath(std::string_view folder, std::string_view relative_path);

}  // namespace kovalt
