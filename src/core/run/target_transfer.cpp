#include "core/run/target_transfer.h"

#include <sys/stat.h>

#include <string>

#include "core/log/log_path.h"
#include "core/param/dest_attributes.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "core/run/changed_since_scan.h"
#include "core/run/copy_local_file.h"
#include "core/run/copy_progress.h"
#include "core/run/local_transfer.h"
#include "core/scan/scan_address.h"
#include "core/target/copy_entry.h"
#include "platform/fs/open_beneath.h"

namespace kovalt {
namespace {

void LogTargetError(CSyncParam& param, std::string_view shown_path, const TargetError& error) {
  std::string line = "Copy Error: ";
  line += shown_path;
  line += " (";
  line += error.kind == TargetErrorKind::kReadOnly ? std::string("read-only file") : error.text;
  line += ")";
  LogLine(param.log_text, line);
}

}  // namespace

// Makes sure folder (relative, "" for the root) is there in target, making what is missing
// when subfolder operation allows. Returns 1, -1 when a folder is missing and may not be
// made, or 0 (logged) when one cannot be had.
int TargetTransfer::EnsureFolders(FolderTarget& target, std::string_view folder,
                                  std::string_view comparison_folder, CSyncParam& param) {
  if (Known(target, folder)) return 1;
  // Where folders are only implied by the names of files (a cabinet), there is nothing to make:
  // a file goes in under its relative name whatever subfolder operation says.
  const bool may_make = (param.option_flags & kOptSubfolders) != 0 ||
                        !target.Traits().Has(TargetAbility::kEmptyFolders);
  std::size_t end = 0;
  for (;;) {
    const std::string_view prefix = folder.substr(0, end);
    if (Known(target, prefix)) {
      if (end == folder.size()) return 1;
      end = folder.find(kPathSeparator, end + 1);
      if (end == std::string_view::npos) end = folder.size();
      continue;
    }
    const TargetResult<TargetEntry> found = target.Lookup(prefix);
    if (!found && found.Error().kind == TargetErrorKind::kNotFound) {
      if (!may_make) {
        if (!prefix.empty()) return kOutcomeCodeSkipped;
        LogLine(param.log_text,
                std::string(kBaseFolderMissingLine) + LogFolder(comparison_folder) + ".");
        return kOutcomeCodeFailed;
      }
      if (const TargetStatus made = target.MakeFolder(prefix); !made) {
        if (prefix.empty()) {
          LogLine(param.log_text,
                  std::string(kBaseFolderMissingLine) + LogFolder(comparison_folder) + ".");
        } else {
          LogTargetError(param, LogPath(comparison_folder, prefix), made.Error());
        }
        return kOutcomeCodeFailed;
      }
    } else if (!found) {
      LogTargetError(param, LogPath(comparison_folder, prefix), found.Error());
      return kOutcomeCodeFailed;
    } else if (found->type != TargetEntryType::kFolder) {
      LogTargetError(param, LogPath(comparison_folder, prefix),
                     TargetLayerError(TargetErrorKind::kNotAFolder, "not a folder", prefix));
      return kOutcomeCodeFailed;
    }
    Remember(target, prefix);
    if (end == folder.size()) return 1;
    end = folder.find(kPathSeparator, end + 1);
    if (end == std::string_view::npos) end = folder.size();
  }
}

bool TargetTransfer::Known(const FolderTarget& target, std::string_view folder) {
  const std::lock_guard lock(known_mutex_);
  const auto found = known_.find(&target);
  return found != known_.end() && found->second.contains(folder);
}

void TargetTransfer::Remember(const FolderTarget& target, std::string_view folder) {
  const std::lock_guard lock(known_mutex_);
  known_[&target].emplace(folder);
}

bool TargetTransfer::TakesPair(const CSyncParam& param, int comparison_index) {
  const ConnectedTarget* from = ConnectedTargetOf(param, 0);
  const ConnectedTarget* to = ConnectedTargetOf(param, comparison_index);
  return from != nullptr && to != nullptr && (from->through_target || to->through_target);
}

int TargetTransfer::TransferFile(std::string_view base_folder,
                                 std::string_view comparison_folder, const CGather& source,
                                 CGather& destination, int overwrite, CSyncParam& param) {
  if (!TakesPair(param, destination.folder_index)) {
    if (other_ == nullptr) return kOutcomeCodeFailed;
    return other_->TransferFile(base_folder, comparison_folder, source, destination, overwrite,
                                param);
  }
  FolderTarget& from = *ConnectedTargetOf(param, 0)->target;
  FolderTarget& to = *ConnectedTargetOf(param, destination.folder_index)->target;
  // The destination keeps the spelling of its own name where pairing ignored case.
  const std::string_view path = WithoutLeadingSeparator(destination.relative_path);
  const std::string_view source_path = WithoutLeadingSeparator(source.relative_path);
  const std::string shown = LogPath(comparison_folder, path);
  if (destination.folder != 0) return EnsureFolders(to, path, comparison_folder, param);

  if (param.front_end) param.front_end->ShowStatus(source.relative_path);
  const std::size_t cut = path.rfind(kPathSeparator);
  const std::string_view folder =
      cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
  if (const int ready = EnsureFolders(to, folder, comparison_folder, param); ready != 1) {
    return ready;
  }

  // The destination as it is now: someone's newer work is left alone, a read-only one is
  // handled by the rules of attribute operation. A file the scan did not find needs no look
  // when neither rule applies: the writer puts the copy in place only where nothing is, and
  // looks when something came meanwhile.
  const bool look = overwrite != 0 || param.attribute_operation != 0;
  const TargetResult<TargetEntry> present =
      look ? to.Lookup(path)
           : TargetResult<TargetEntry>(TargetLayerError(TargetErrorKind::kNotFound,
                                                        "not found by the scan", path));
  const auto changed = [&](const TargetResult<TargetEntry>& now) {
    return overwrite != 0 && now && ChangedSinceScan(*now, shown, destination, param);
  };
  if (changed(present)) return kOutcomeCodeSkipped;
  if (param.attribute_operation != 0) {
    const int cleared = ClearDestAttributesOn(to, path, present, shown, param);
    if (cleared < 0) return cleared;
    // The question about a read-only destination may have waited long: look again.
    if (cleared == 1 && changed(to.Lookup(path))) {
      RestoreReadOnlyOn(to, path, *present);
      return kOutcomeCodeSkipped;
    }
  }

  const std::string_view shown_name = fs::LastComponent(source_path);
  CopyProgress progress(param.front_end, param.progress.get(), source.size, shown_name);
  CopyControl control;
  control.stop = param.stop;
  control.destination_absent = !present && present.Error().kind == TargetErrorKind::kNotFound;
  control.progress = [&progress](std::uint64_t done) { progress.Update(done); };
  const TargetResult<CopiedEntry> copied = CopyEntry(from, source_path, to, path, control);
  if (!copied) {
    if (copied.Error().kind == TargetErrorKind::kStopped) return kOutcomeCodeCancelled;
    LogTargetError(param, shown, copied.Error());
    return kOutcomeCodeFailed;
  }
  // With attribute operation on, a copy never ends read-only.
  if (param.attribute_operation != 0 && to.Traits().Has(TargetAbility::kSetPermissions)) {
    const TargetResult<TargetEntry> written = to.Lookup(path);
    if (written && written->type == TargetEntryType::kFile && written->permissions &&
        (*written->permissions & S_IWUSR) == 0) {
      [[maybe_unused]] const TargetStatus set =
          to.SetPermissions(path, (*written->permissions & 0777) | S_IWUSR);
    }
  }
  destination.size = copied->size;
  destination.time = copied->modified.seconds;
  progress.Finish();
  if (param.front_end) {
    param.front_end->ShowStatus(std::string(kCopySucceededStatus) + std::string(shown_name));
  }
  return kOutcomeCodeDone;
}

}  // namespace kovalt
