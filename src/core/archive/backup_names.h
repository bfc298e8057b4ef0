// Names of the backup archive: its stem from the base folder, the date group of backup
// method 1, and the numbered name that keeps a backup archive off an archive target.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace kovalt {

// The stem of a base folder without a last component (the root "/").
inline constexpr std::string_view kRootArchiveStem = "kovaltBackup.zip";

// Returns the archive stem of a base folder address: a leading "ftp://" or "LAN://", a search
// pattern and trailing separators are dropped, and the last component remains; the root gives
// kRootArchiveStem (whose archive is then kovaltBackup.zip.zip).
std::string ArchiveStem(std::string_view base_address);

// Returns the last component of a folder address as ArchiveStem takes it (the user and
// password of an FTP address never), or "" for the root "/".
std::string FolderNameOfAddress(std::string_view address);

// Returns the date group of a run started at start_time (local time) for the file-name rule
// character of the log settings: '0' and '1' "YYYYMMDDhhmm", '2' "YYYYMMDDhh", '3' "YYYYMMDD",
// '4' "YYYYMM", any other "YYYYMMDDhh".
std::string DateGroupName(char rule, std::time_t start_time);

// Returns path with the decimal number that ends its stem raised by one, or "0" appended to
// the stem when it ends in none: "Projects.zip" gives "Projects0.zip", "Projects0.zip" gives
// "Projects1.zip".
std::string NumberedArchiveName(std::string_view path);

}  // namespace kovalt
