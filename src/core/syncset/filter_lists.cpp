/*
 * Maps each filter kind to its mode field in the set's form values and, through that mode, to one
 * of the doc's six lists. Adding and applying both go through ListForAdding, which switches a mode
 * of 0 (or any value other than 1 and 2) to 1 so that a list is always selected. AddFilterEntry
 * puts the old mode back when it finds a duplicate.
 */
#include "core/syncset/filter_lists.h"

#include <algorithm>

namespace kovalt {

// Returns a reference, so callers can change the mode in place. kFolderName and any value outside
// the enum reach the folder mode.
std::int32_t& FilterMode(SyncSet& set, FilterKind kind) {
  switch (kind) {
    case FilterKind::kExtension: return set.form.extension_mode;
    case FilterKind::kFileName: return set.form.file_name_mode;
    case FilterKind::kFolderName: break;
  }
  return set.form.folder_name_mode;
}

std::vector<std::string>* SelectedFilterList(SyncSet& set, FilterKind kind) {
  const std::int32_t mode = FilterMode(set, kind);
  if (mode != 1 && mode != 2) return nullptr;
  const bool only = mode == 1;
  switch (kind) {
    case FilterKind::kExtension: return only ? &set.doc.ext_only : &set.doc.ext_except;
    case FilterKind::kFileName: return only ? &set.doc.name_only : &set.doc.name_except;
    case FilterKind::kFolderName: break;
  }
  return only ? &set.doc.folder_name_only : &set.doc.folder_name_except;
}

namespace {

// Returns the selected list for an addition: mode 0 becomes 1 first.
std::vector<std::string>& ListForAdding(SyncSet& set, FilterKind kind) {
  std::int32_t& mode = FilterMode(set, kind);
  if (mode != 1 && mode != 2) mode = 1;
  return *SelectedFilterList(set, kind);
}

}  // namespace

AddEntryResult AddFilterEntry(SyncSet& set, FilterKind kind, std::string_view text) {
  if (text.empty()) return AddEntryResult::kEmpty;
  std::int32_t& mode = FilterMode(set, kind);
  // Saved before ListForAdding can switch 0 to 1, so that a duplicate leaves the mode as it was.
  const std::int32_t old_mode = mode;
  std::vector<std::string>& list = ListForAdding(set, kind);
  if (std::find(list.begin(), list.end(), text) != list.end()) {
    mode = old_mode;
    return AddEntryResult::kDuplicate;
  }
  list.emplace_back(text);
  return AddEntryResult::kAdded;
}

std::vector<std::string> SplitEntryText(std::string_view entry_text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // The test is <= so that a piece after the last comma is taken: "a,,b," gives "a" and "b", and
  // start ends at size + 1.
  while (start <= entry_text.size()) {
    std::size_t comma = entry_text.find(',', start);
    if (comma == std::string_view::npos) comma = entry_text.size();
    if (comma > start) pieces.emplace_back(entry_text.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

void ApplyEntryText(SyncSet& set, FilterKind kind, std::string_view entry_text) {
  // An empty text leaves the list empty but the mode still switched to 1.
  ListForAdding(set, kind) = SplitEntryText(entry_text);
}

}  // namespace kovalt
