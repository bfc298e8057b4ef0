/*
 * Looks up one listed entry through the connected target of its folder entry and turns the answer
 * into a gather record, so the list-driven runs can judge rows without listing a folder. A missing
 * entry is a normal result, not an error.
 */
#include "core/run/list_entry_lookup.h"

#include "core/base/path_join.h"
#include "core/param/sync_param.h"

namespace kovalt {

std::optional<TargetError> LookUpListEntry(const CSyncParam& param, int index,
                                           std::string_view relative_path, std::uint16_t kind,
                                           CGather& record) {
  // The record is reset first, so every return leaves it with the path, kind and folder index, and
  // present stays 0 unless the entry is found.
  record = CGather{};
  record.relative_path = relative_path;
  record.kind = kind;
  record.folder_index = index;
  const ConnectedTarget* connected = ConnectedTargetOf(param, index);
  if (connected == nullptr || !connected->target) {
    return TargetLayerError(TargetErrorKind::kNotFound, "folder entry not connected",
                            relative_path);
  }
  const std::string_view path = WithoutLeadingSeparator(relative_path);
  if (path.empty()) return TargetLayerError(TargetErrorKind::kBadPath, "empty path", "");
  TargetResult<TargetEntry> found = connected->target->Lookup(path);
  if (!found) {
    // Not found is the missing case: no error is returned and present stays 0.
    if (found.Error().kind == TargetErrorKind::kNotFound) return std::nullopt;
    return std::move(found).Error();
  }
  record.present = 1;
  record.folder = found->type == TargetEntryType::kFolder ? 1 : 0;
  record.size = record.folder != 0 ? 0 : found->size;
  record.time = found->modified.seconds;
  return std::nullopt;
}

}  // namespace kovalt
