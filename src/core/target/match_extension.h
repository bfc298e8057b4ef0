// The extension rule shared by ASCII transfers and archive targets: a path has extension X
// when the text after its last '.' is not empty and X begins with it, without regard to case.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kovalt {

// The archive extensions in the order archive targets are tried; position p (1-based) gives
// the archive bits p * 0x10 (LZH 0x10, CAB 0x20, ZIP 0x30).
inline constexpr std::string_view kArchiveExtensions[] = {"lzh", "cab", "zip"};

// Returns the 1-based position of the first entry of list that the path's extension matches,
// or 0. The extension is the text after the last '.'; a path without '.' or ending in '.' has
// none. It matches an entry that begins with it, compared without regard to case over the
// extension's own length ("c" matches "cab"). An empty entry ends the list.
int MatchExtension(std::string_view path, std::span<const std::string_view> list);
int MatchExtension(std::string_view path, std::span<const std::string> list);

// Returns the archive bits (0x10, 0x20, 0x30) the path's extension selects, or 0.
int ArchiveBitsOf(std::string_view path);

}  // namespace kovalt
