#include "core/run/local_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/log/run_log.h"
#include "core/run/dest_attributes.h"
#include "core/run/prepare_target_path.h"
#include "core/run/run_front_end.h"
#include "core/run/sync_param.h"

namespace kovalt {
namespace {

bool IsLocalKind(int kind) { return kind == kKindLocal || kind == kKindShare; }

std::string_view WithoutLeadingSeparator(std::string_view relative_path) {
  if (!relative_path.empty() && relative_path.front() == kPathSeparator) {
    relative_path.remove_prefix(1);
  }
  return relative_path;
}

// Returns folder joined with a relative path ("" gives the folder itself).
std::string Join(const std::string& folder, std::string_view relative_path) {
  if (relative_path.empty()) return folder;
  std::string path = folder;
  if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
  path += relative_path;
  return path;
}

}  // namespace

int LocalTransfer::TransferFile(std::string_view base_folder,
                                std::string_view comparison_folder, const CGather& source,
                                CGather& destination, int /*overwrite*/, CSyncParam& param) {
  const bool folder_record = destination.folder != 0;
  if (!IsLocalKind(destination.kind) || (!folder_record && !IsLocalKind(source.kind))) {
    LogLine(param.log_text, std::string(kNoTransportLine) + destination.relative_path);
    return kOutcomeCodeFailed;
  }
  if (folder_record) return PrepareTargetPath(comparison_folder, destination, param);

  if (param.front_end) param.front_end->ShowStatus(source.relative_path);
  // The destination keeps the spelling of its own name where pairing ignored case.
  const std::string_view relative = WithoutLeadingSeparator(destination.relative_path);
  const std::string source_path =
      Join(TargetFolderPath(base_folder), WithoutLeadingSeparator(source.relative_path));
  const std::string root = TargetFolderPath(comparison_folder);
  const std::string path = Join(root, relative);
  const std::size_t cut = relative.rfind(kPathSeparator);
  const std::string folder_path =
      Join(root, cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut));
  const std::string name(cut == std::string_view::npos ? relative : relative.substr(cut + 1));
  const std::size_t source_cut = source_path.rfind(kPathSeparator);
  const std::string_view shown_name = std::string_view(source_path).substr(source_cut + 1);

  // The source is opened first: one that has gone since the scan leaves no folder behind.
  CopySource opened;
  if (const int error = OpenCopySource(source_path, opened)) {
    LogCopyError(param, source_path, error);
    return kOutcomeCodeFailed;
  }
  for (int attempt = 0;; ++attempt) {
    const int entered = EnterFolder(comparison_folder, folder_path, destination, param);
    if (entered != 1) return entered;
    const CopyResult result =
        CopyWithAttributes(opened, shown_name, name, path, destination, param);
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

int LocalTransfer::EnterFolder(std::string_view comparison_folder,
                               const std::string& folder_path, const CGather& destination,
                               CSyncParam& param) {
  if (folder_ && folder_path_ == folder_path) return 1;
  folder_.Reset();
  folder_path_.clear();

  fs::UniqueFd parent;
  const int prepared = PrepareTargetPath(comparison_folder, destination, param, &parent);
  if (prepared != 1) return prepared;
  if (EnsureTargetRoot(comparison_folder, param) == kRootFailed) {
    LogLine(param.log_text,
            std::string(kBaseFolderMissingLine) + TargetFolderPath(comparison_folder) + ".");
    return kOutcomeCodeFailed;
  }
  if (!parent) {
    parent.Reset(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) {
      LogCopyError(param, folder_path, errno);
      return kOutcomeCodeFailed;
    }
  }
  if (swept_.insert(folder_path).second) namer_.RemoveStale(parent.Get());
  folder_ = std::move(parent);
  folder_path_ = folder_path;
  return 1;
}

CopyResult LocalTransfer::CopyWithAttributes(CopySource& source, std::string_view shown_name,
                                             const std::string& name, const std::string& path,
                                             CGather& destination, CSyncParam& param) {
  const CopyTarget target{folder_.Get(), name, path, &namer_};
  if (param.attribute_operation == 0) {
    return CopyIntoFolder(source, shown_name, target, destination, param);
  }
  const int cleared = ClearDestAttributesAt(folder_.Get(), name, path, param);
  if (cleared < 0) return {cleared, 0, false};
  CopyResult result = CopyIntoFolder(source, shown_name, target, destination, param);
  // With attribute operation on, a copy never ends read-only either.
  if (result.outcome == kOutcomeCodeDone && !source.is_link &&
      (source.status.st_mode & S_IWUSR) == 0) {
    ::fchmodat(folder_.Get(), name.c_str(), (source.status.st_mode & 0777) | S_IWUSR,
               AT_SYMLINK_NOFOLLOW);
  }
  return result;
}

}  // namespace kovalt
