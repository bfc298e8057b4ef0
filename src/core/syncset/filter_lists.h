// The three name filters of a sync set: which of the six lists a filter kind and its mode
// select, and adding entries to them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/syncset/sync_set.h"

namespace kovalt {

enum class FilterKind { kExtension = 0, kFileName = 1, kFolderName = 2 };

// Returns the mode (0 all, 1 only, 2 except) of a filter kind.
std::int32_t& FilterMode(SyncSet& set, FilterKind kind);

// Returns the list the kind's mode selects: the only-list for mode 1, the except-list for
// mode 2, nullptr for mode 0 (or any other value).
std::vector<std::string>* SelectedFilterList(SyncSet& set, FilterKind kind);

enum class AddEntryResult { kAdded, kEmpty, kDuplicate };

// Adds one entry to the selected list, switching mode 0 to 1 first. Returns kEmpty for an
// empty text and kDuplicate for a text already listed (exact, case-sensitive); the set is
// then unchanged.
AddEntryResult AddFilterEntry(SyncSet& set, FilterKind kind, std::string_view text);

// Returns the pieces of an extension set's entry text: split at commas, not trimmed, empty
// pieces dropped.
std::vector<std::string> SplitEntryText(std::string_view entry_text);

// Replaces the selected list by the pieces of entry_text, switching mode 0 to 1 first.
void ApplyEntryText(SyncSet& set, FilterKind kind, std::string_view entry_text);

}  // namespace kovalt
