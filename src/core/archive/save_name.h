// The rotation rule for the names of saved copies ("data-sav0.zip", "data-sav1.zip", ...) and
// of the "-new" archives that stand in for an archive target; cabinets use it too.
#pragma once

#include <string>
#include <string_view>

namespace kovalt {

inline constexpr std::string_view kSavePattern = "%s-sav%d";
inline constexpr std::string_view kNewPattern = "%s-new%d";
inline constexpr int kNewNameCount = 99;

// Returns the name a copy of path is saved under. pattern holds "%s" for the stem (path
// without its extension and without a trailing number above 0) and "%d" for that number (0
// when there is none); the extension follows. The first candidate that does not exist is
// taken, or an existing one that is older than the candidate before it (the oldest of the
// rotation); each further candidate has the number at the end of its stem raised by one. After
// max_count candidates the first one is taken again.
std::string RotatedSaveName(std::string_view path, std::string_view pattern, int max_count);

}  // namespace kovalt
