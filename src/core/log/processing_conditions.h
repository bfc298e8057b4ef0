// The processing conditions a compare run logs before its pairs (CLogput): the folder list
// and the active name filters, in as much detail as the log level asks for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/log/log_path.h"
#include "core/syncset/chk_string.h"

namespace kovalt {

struct CSyncParam;

// Returns the line of folder entry index as reports show it, without its line end: "基: " and
// the address (AddressForLog) for the base folder (index 0), the folder letter, " : " and the
// address for the others.
std::string FolderListLine(const std::vector<CChkString>& folders, std::size_t index);

// Returns the folder lines of the run log, each ended by "\r\n": "基: " and the base folder
// (LogFolder, the address without its search pattern), then each comparison folder's letter,
// " : " and its folder.
std::string FolderListLines(const std::vector<CChkString>& folders);

// Returns the processing conditions block for the log level of the run's log settings: empty
// at level 0; from level 1 the folder lines and one line per filter whose mode is not 0; from
// level 3 each filter line also lists the entries of its active list.
std::string CLogput(const CSyncParam& param);

}  // namespace kovalt
