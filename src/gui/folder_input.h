// What the folder input (control 1044) makes of a typed address, and the drive-letter
// commands of the folder list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovalt::gui {

enum class FolderInputKind { kNone, kFtp, kWeb, kLanProfile, kArchive, kFolder };

struct ClassifiedInput {
  FolderInputKind kind = FolderInputKind::kNone;
  std::string address;  // what the folder entry stores
};

// Returns the classified input, as ClassifyTypedAddress classifies it: empty text gives kNone;
// text holding "ftp://" (or "ftps://"), "http://" or "LAN://" is kept as typed; an archive file
// (.lzh, .cab, .zip by the extension rule of the scan) is kept as typed whether it exists or
// not; anything else is a folder that gets a trailing '/'. A share typed as
// \\server\share\dir or smb://server/share/dir becomes //server/share/dir/.
ClassifiedInput ClassifyFolderInput(std::string_view typed);

// Returns the address with its first character (the drive letter of a Windows path) raised
// (step +1) or lowered (step -1), or nullopt when it cannot move: "DOWN" stops at 'A' and
// "UP" at 'Z' (either case), and an address must start with a letter.
std::optional<std::string> ShiftDriveLetter(std::string_view address, int step);

}  // namespace kovalt::gui
