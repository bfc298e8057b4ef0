// Search addresses of the folder scan: a folder address with the pattern "*.*" appended
// ("/data/" becomes "/data/*.*"), the form a connected local folder entry holds, and the
// back-end kind an address is listed with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/compare/gather.h"
#include "core/syncset/chk_string.h"
#include "core/target/target_address.h"

namespace kovalt {

inline constexpr std::string_view kSearchPattern = "*.*";

// Returns the search address of a folder: a separator is added unless the folder is empty or
// already ends in one, then "*.*".
std::string SearchAddress(std::string_view folder);

// Returns the folder a search address names: without a leading "file://", without a trailing
// "*.*" or "*", and without trailing separators unless the folder is the root "/".
std::string_view FolderOfSearchAddress(std::string_view address);

// Returns a relative path ("/sub/name" or "sub/name") without its leading separator.
constexpr std::string_view WithoutLeadingSeparator(std::string_view relative_path) {
  if (relative_path.starts_with(kPathSeparator)) relative_path.remove_prefix(1);
  return relative_path;
}

// Returns folder joined with a relative path ("name" or "/sub/name") by one separator; the
// folder itself for an empty relative path.
std::string JoinFolderPath(std::string_view folder, std::string_view relative_path);

// Returns the search address of subfolder `name` of the folder a search address names.
std::string SubfolderSearchAddress(std::string_view address, std::string_view name);

// Returns the back-end kind that lists a folder entry: 5 for an FTP target, 16, 32 or 48 for
// an archive, 2 for a share path, otherwise 1 (from the connected kind, else the address).
std::uint16_t FolderFindKind(const CChkString& entry);

}  // namespace kovalt
