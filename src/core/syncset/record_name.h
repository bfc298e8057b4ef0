// The record name of a sync set, built from its folder addresses (command 32854), and the
// document path it gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/syncset/chk_string.h"

namespace kovalt {

// Returns the name built from the folder addresses: joined with "-", "://" as "(", "<"
// dropped, ">" as ")", a drive path X:\ as "(X", separators and ":" as "-", "." as "_", a
// final "-" as ")", then doubled "-", leading "-" and blanks removed. Empty for no folders.
std::string BuildRecordName(const std::vector<CChkString>& folders);

// Returns the document path for a non-empty record name: the folder part of current_path
// (up to and including its last separator; nothing when it has none) followed by the name.
std::string RecordPath(std::string_view current_path, std::string_view name);

}  // namespace kovalt
