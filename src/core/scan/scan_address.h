// The back-end kind a folder entry is listed with.
#pragma once

#include <cstdint>

#include "core/syncset/chk_string.h"
#include "core/target/search_address.h"

namespace kovalt {

// Returns the back-end kind that lists a folder entry: 5 for an FTP target, 16, 32 or 48 for
// an archive, 2 for a share path, otherwise 1 (from the connected kind, else the address).
std::uint16_t FolderFindKind(const CChkString& entry);

}  // namespace kovalt
