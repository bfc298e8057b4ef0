#include "core/run/remove_target_entry.h"

#include <memory>
#include <string>

#include "core/base/path_join.h"
#include "core/log/log_path.h"
#include "core/param/dest_attributes.h"
#include "core/param/file_transfer.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "core/remote/open_folder_target.h"
#include "core/run/changed_since_scan.h"
#include "core/run/prepare_target_path.h"
#include "core/target/target_address.h"

namespace kovalt {
namespace {

int Failed(std::optional<TargetError>* reason, TargetError error) {
  if (reason != nullptr) *reason = std::move(error);
  return kOutcomeCodeFailed;
}

// The target of comparison folder folder_index: the run's, or for callers without one, the
// folder the address names, opened for this call into owned.
FolderTarget* TargetOfFolder(std::string_view folder, int folder_index, CSyncParam& param,
                             std::unique_ptr<FolderTarget>& owned,
                             std::optional<TargetError>* reason) {
  if (const ConnectedTarget* connected = ConnectedTargetOf(param, folder_index)) {
    return connected->target.get();
  }
  TargetOpenOptions options;
  if (folder_index >= 0) {
    options.roots = param.roots;
    options.root_index = static_cast<std::size_t>(folder_index);
  }
  TargetAddress address = ParseAddress(TargetFolderPath(folder));
  TargetResult<std::unique_ptr<FolderTarget>> opened = OpenFolderTarget(address, options);
  if (!opened) {
    Failed(reason, std::move(opened).Error());
    return nullptr;
  }
  owned = std::move(*opened);
  return owned.get();
}

}  // namespace

int RemoveTargetEntry(std::string_view folder, int folder_index, const CGather& entry,
                      CSyncParam& param, std::optional<TargetError>* reason) {
  std::unique_ptr<FolderTarget> owned;
  FolderTarget* target = TargetOfFolder(folder, folder_index, param, owned, reason);
  if (target == nullptr) return kOutcomeCodeFailed;
  // Deleting inside an archive would rewrite it for each row; the row says it failed instead.
  if (!target->Traits().Has(TargetAbility::kRemove)) {
    LogLine(param.log_text,
            std::string(kArchiveEntryNotDeletedLog) + LogPath(folder, entry.relative_path));
    return kOutcomeCodeFailed;
  }
  const std::string_view path = WithoutLeadingSeparator(entry.relative_path);
  if (path.empty()) return kOutcomeCodeFailed;
  if (entry.folder != 0) {
    TargetStatus removed = target->RemoveFolder(path);
    return removed ? kOutcomeCodeDone : Failed(reason, std::move(removed).Error());
  }

  const TargetResult<TargetEntry> present = target->Lookup(path);
  // A folder on the way that is missing, or is a link, leads nowhere.
  if (!present && present.Error().kind != TargetErrorKind::kNotFound) {
    return Failed(reason, present.Error());
  }
  // A file changed since the scan is someone's newer work: it stays.
  const std::string shown_path = LogPath(folder, entry.relative_path);
  if (present && ChangedSinceScan(*present, shown_path, entry, param)) {
    return kOutcomeCodeSkipped;
  }
  const int attributes = ClearDestAttributesOn(*target, path, present, shown_path, param);
  if (attributes < 0) return attributes;
  // The question about a read-only file may have waited long: look again.
  if (attributes == 1) {
    const TargetResult<TargetEntry> now = target->Lookup(path);
    if (now && ChangedSinceScan(*now, shown_path, entry, param)) {
      RestoreReadOnlyOn(*target, path, *now);
      return kOutcomeCodeSkipped;
    }
  }
  TargetStatus removed = target->RemoveFile(path);
  if (removed) return kOutcomeCodeDone;
  // The file stays, and so does its protection.
  if (attributes == 1) RestoreReadOnlyOn(*target, path, *present);
  return Failed(reason, std::move(removed).Error());
}

}  // namespace kovalt
