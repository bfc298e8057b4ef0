// The fixed 876-byte form of a result row kept in settings files, and the changes a row
// undergoes when an edited list is saved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/rows/result_row.h"

namespace kovalt {

inline constexpr std::size_t kStoredRowSize = 876;
using StoredRow = std::array<char, kStoredRowSize>;

// Time text a saved list holds in place of the real times.
inline constexpr char kHiddenTimeText[] = "--/--/--,-:-";

// Returns the stored form of a row: texts in UTF-16LE cut to 47, 325 and 23 units (never
// inside a surrogate pair) and zero-terminated, integers little-endian, reserved bytes zero.
// The base time is not part of it.
StoredRow StoreRow(const CResultRow& row);

// Returns the row held by exactly kStoredRowSize bytes; its base time is 0. Each text ends
// at its first zero unit or at the end of its field.
CResultRow LoadStoredRow(std::string_view bytes);

// True when the row's path fits the stored form whole and reads back as the same safe path. A
// saved list leaves other rows out: a cut path, or a name that is not UTF-8, would read back as
// another file's name, and a path that reads back with a ".." component (a Linux name holding
// "..\\") would make the whole file unreadable.
bool StorableRow(const CResultRow& row);

// Returns the copy of a shown row that a saved list holds: outcome bits cleared (the code
// kept to its low four bits), both time texts replaced by "--/--/--,-:-" unless leave_date,
// and the action text rewritten from the code for the list kind.
CResultRow PrepareRowForSave(CResultRow row, std::int32_t list_kind, bool leave_date);

}  // namespace kovalt
