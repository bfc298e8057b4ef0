/*
 * Copies single files, and builds folder chains, from the base folder into a local comparison
 * folder, reaching every entry through the run's open roots. TransferFile opens the source, then
 * EnterFolder makes the destination's folder the cached open folder, then CopyWithAttributes
 * copies into it. The open destination folder and the open source folder are each kept between
 * calls and reused while the next file lies in the same folder. Folder finishes gathered by
 * EnterFolder and PrepareTargetPath pile up in finishes_ until TakeFolderFinishes hands them over.
 */
#include "core/run/local_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/log/log_path.h"
#include "core/param/dest_attributes.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/run_roots.h"
#include "core/param/sync_param.h"
#include "core/run/apply_folder_finishes.h"
#include "core/run/changed_since_scan.h"
#include "core/run/prepare_target_path.h"
#include "core/scan/scan_address.h"
#include "platform/fs/open_beneath.h"

namespace kovalt {

int LocalTransfer::TransferFile(std::string_view base_folder,
                                std::string_view comparison_folder, const CGather& source,
                                CGather& destination, int overwrite, CSyncParam& param) {
  const bool folder_record = destination.folder != 0;
  // Both ends must be folder kinds this copy serves; a folder record has no source file, so only
  // its destination kind is checked.
  if (!IsFolderKind(destination.kind) || (!folder_record && !IsFolderKind(source.kind))) {
    LogLine(param.log_text, std::string(kNoTransportLine) +
                                LogPath(comparison_folder, destination.relative_path));
    return kOutcomeCodeFailed;
  }
  if (folder_record) {
    return PrepareTargetPath(comparison_folder, destination, param, nullptr, &finishes_);
  }

  if (param.front_end) param.front_end->ShowStatus(source.relative_path);
  // The destination keeps the spelling of its own name where pairing ignored case.
  const std::string_view relative = WithoutLeadingSeparator(destination.relative_path);
  const std::string_view source_relative = WithoutLeadingSeparator(source.relative_path);
  const std::string source_path = LogPath(base_folder, source_relative);
  const std::string path = LogPath(comparison_folder, relative);
  // Splits the destination into its folder and its name, so "a/b/c.txt" gives the folder "a/b" and
  // the name "c.txt", while a top-level "c.txt" gives an empty folder part.
  const std::size_t cut = relative.rfind(kPathSeparator);
  const std::string_view folder_relative =
      cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut);
  const std::string folder_path = LogPath(comparison_folder, folder_relative);
  const std::string name(cut == std::string_view::npos ? relative : relative.substr(cut + 1));
  const std::string_view shown_name = fs::LastComponent(source_relative);

  // The source is opened first: one that has gone since the scan leaves no folder behind.
  CopySource opened;
  if (const int error = OpenSource(base_folder, source_relative, opened, param)) {
    LogCopyError(param, source_path, error);
    return kOutcomeCodeFailed;
  }
  // Runs at most twice: a second pass is taken only when the first copy found the cached folder
  // gone, so an open folder that vanished is walked again rather than failing the file.
  for (int attempt = 0;; ++attempt) {
    const int entered = EnterFolder(comparison_folder, folder_path, destination, param);
    if (entered != 1) return entered;
    const CopyResult result =
        CopyWithAttributes(opened, shown_name, name, path, overwrite != 0, destination, param);
    // The folder kept open was removed meanwhile: walk the path again, once.
    if (result.folder_missing && attempt == 0) {
      folder_.Reset();
      folder_path_.clear();
      continue;
    }
    if (result.outcome == kOutcomeCodeFailed) LogCopyError(param, path, result.error);
    return result.outcome;
  }
}

int LocalTransfer::OpenSource(std::string_view base_folder, std::string_view relative,
                              CopySource& source, CSyncParam& param) {
  const std::size_t cut = relative.rfind(kPathSeparator);
  const std::string_view folder =
      cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut);
  // The open source folder is reused while consecutive files share it; any other folder replaces
  // it, and the cache is cleared before the reopen so that a failure leaves nothing stale behind.
  if (!source_folder_ || source_folder_path_ != folder) {
    source_folder_.Reset();
    source_folder_path_.clear();
    fs::UniqueFd owned;
    const int root = RootOfEntry(param.roots, 0, TargetFolderPath(base_folder), false, owned);
    if (root < 0) return errno;
    // Every folder on the way is entered without following a link: a folder swapped for a
    // link during the run never leads the copy outside the base folder.
    fs::UniqueFd opened(fs::OpenBeneath(root, folder, O_PATH | O_DIRECTORY));
    if (!opened) return errno;
    source_folder_ = std::move(opened);
    source_folder_path_ = folder;
  }
  return OpenCopySourceAt(source_folder_.Get(), std::string(fs::LastComponent(relative)),
                          source);
}

int LocalTransfer::EnterFolder(std::string_view comparison_folder,
                               const std::string& folder_path, const CGather& destination,
                               CSyncParam& param) {
  if (folder_ && folder_path_ == folder_path) return 1;
  folder_.Reset();
  folder_path_.clear();

  fs::UniqueFd parent;
  bool root_failed = false;
  // errno is cleared first, so a failure that sets no error is logged as EIO rather than with an
  // older errno.
  errno = 0;
  const int prepared = PrepareTargetPath(comparison_folder, destination, param, &parent,
                                         &finishes_, &root_failed);
  if (prepared == 0 && root_failed) {
    LogLine(param.log_text,
            std::string(kBaseFolderMissingLine) + LogFolder(comparison_folder) + ".");
  } else if (prepared == 0) {
    LogCopyError(param, folder_path, errno != 0 ? errno : EIO);
  }
  if (prepared != 1) return prepared;
  // Runs once per folder path over the life of this object: the first entry sweeps out stale
  // temporaries and records the folder's finish, and later entries into the same folder skip both.
  if (swept_.insert(folder_path).second) {
    namer_.RemoveStale(parent.Get());
    // A folder that was there before gets the base folder's time back once the run has
    // written into it.
    const std::string_view relative = WithoutLeadingSeparator(destination.relative_path);
    const std::size_t cut = relative.rfind(kPathSeparator);
    // Only a folder below the top of the comparison folder, of an entry at index 1 or above, gets
    // a finish recorded here.
    if (cut != std::string_view::npos && destination.folder_index >= 1) {
      FolderFinish finish;
      if (ReadFolderFinish(RootFd(param.roots, 0), destination.folder_index,
                           std::string(relative.substr(0, cut)), true, finish)) {
        finishes_.push_back(std::move(finish));
      }
    }
  }
  folder_ = std::move(parent);
  folder_path_ = folder_path;
  return 1;
}

std::vector<FolderFinish> LocalTransfer::TakeFolderFinishes() {
  // The vector is cleared after the move, so the next run's finishes start from an empty list
  // whatever state the move left behind.
  std::vector<FolderFinish> taken = std::move(finishes_);
  finishes_.clear();
  return taken;
}

CopyResult LocalTransfer::CopyWithAttributes(CopySource& source, std::string_view shown_name,
                                             const std::string& name, const std::string& path,
                                             bool overwrite, CGather& destination,
                                             CSyncParam& param) {
  CopyTarget target{folder_.Get(), name, path, &namer_};
  // The destination as the scan listed it is kept, because the copy may update destination and the
  // later changed checks must compare against the scanned size and time.
  const CGather scanned = destination;
  const auto changed = [&] {
    return overwrite && ChangedSinceScan(folder_.Get(), name, path, scanned, param);
  };
  if (changed()) return {kOutcomeCodeSkipped, 0, false};
  if (param.attribute_operation == 0) {
    return CopyIntoFolder(source, shown_name, std::move(target), destination, param);
  }
  // A negative result is passed back as the outcome itself, so a cancel or failure from clearing
  // the attributes ends the copy before anything is written.
  const int cleared = ClearDestAttributesAt(folder_.Get(), name, path, param);
  if (cleared < 0) return {cleared, 0, false};
  // The question about a read-only destination may have waited long: look again.
  if (cleared == 1 && changed()) {
    RestoreReadOnly(folder_.Get(), name);
    return {kOutcomeCodeSkipped, 0, false};
  }
  CopyResult result = CopyIntoFolder(source, shown_name, std::move(target), destination, param);
  // With attribute operation on, a copy never ends read-only either.
  if (result.outcome == kOutcomeCodeDone && !source.is_link &&
      (source.status.st_mode & S_IWUSR) == 0) {
    ::fchmodat(folder_.Get(), name.c_str(), (source.status.st_mode & 0777) | S_IWUSR,
               AT_SYMLINK_NOFOLLOW);
  }
  return result;
}

}  // namespace kovalt
