// Paths as the run log names them. A connected folder entry holds a search address
// ("/data/base/*.*"), and listed entries hold paths relative to its root ("a.txt" at the root,
// "/sub/a.txt" below it): every log line names the folder without the pattern and the entry
// joined to it by one separator, so that a path found in the log can be found on disk, or in
// the archive, as written.
#pragma once

#include <string>
#include <string_view>

namespace kovalt {

// Returns the address as it is shown in logs and reports: an FTP address's password
// (ftp://user:password@host) is replaced by "****", everything else is unchanged.
std::string AddressForLog(std::string_view address);

// Returns the folder a folder entry's address names, as the log shows it: without a leading
// "file://", a trailing search pattern and trailing separators, and with an FTP password
// hidden.
std::string LogFolder(std::string_view folder_address);

// Returns the path of relative_path in the folder entry whose address is folder_address: its
// LogFolder and the relative path joined by one separator; the folder alone for an empty
// relative path.
std::string LogPath(std::string_view folder_address, std::string_view relative_path);

}  // namespace kovalt
