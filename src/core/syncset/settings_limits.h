// How large a settings file can be. The writer never saves beyond these bounds and the reader
// refuses a file beyond them before reading it, so a stray multi-gigabyte file is never
// loaded into memory.
#pragma once

#include <cstddef>

#include "core/rows/stored_row.h"

namespace kovalt {

// Rows a saved result list may hold (262,144, about 230 MB of rows). A saved list is one the
// user edited by hand; a longer one is refused on saving rather than written unreadable.
inline constexpr std::size_t kMaxSavedRows = std::size_t{1} << 18;

// Room for everything but the saved rows: the folder list, the six filter lists and the
// option items, which users type by hand and which take a few kilobytes in practice.
inline constexpr std::size_t kSettingsRoomBesideRows = std::size_t{32} * 1024 * 1024;

// The largest settings file, about 251 MiB.
inline constexpr std::size_t kMaxSettingsFileBytes =
    kMaxSavedRows * kStoredRowSize + kSettingsRoomBesideRows;

}  // namespace kovalt
