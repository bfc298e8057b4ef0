// The recycle-bin guard of the folder scan: first-level folders that hold deleted files are
// not listed (a Windows recycle bin "S-1-5-21…" folder, or a Linux trash folder).
#pragma once

#include <string_view>

namespace kovalt {

inline constexpr std::string_view kRecycleBinPrefix = "S-1-5-21";

// True when the folder the walk names relative_path ("/name" at the first level) is a
// recycle-bin or trash folder: after one leading separator, the recycle-bin prefix followed
// only by digits and '-', or ".Trash", or ".Trash-" followed by digits (the user's id). A
// separator after the name (a deeper level) makes it an ordinary folder.
bool IsRecycleBinFolder(std::string_view relative_path, std::string_view recycle_prefix);

}  // namespace kovalt
