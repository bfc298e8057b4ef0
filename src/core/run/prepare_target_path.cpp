#include "core/run/prepare_target_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/compare/safe_relative_path.h"
#include "core/log/event_file.h"
#include "core/run/sync_param.h"
#include "core/scan/scan_address.h"

namespace kovalt {
namespace {

constexpr mode_t kNewFolderMode = 0777;  // less the umask, as any new folder
constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool SubfoldersAllowed(const CSyncParam& param) {
  return (param.option_flags & kOptSubfolders) != 0;
}

// Splits a relative path ("/a/b/name" or "name") into its components. Returns false for a path
// that is empty, holds an empty, "." or ".." component, or a NUL.
bool SplitRelativePath(std::string_view path, std::vector<std::string_view>& parts) {
  if (!path.empty() && path.front() == kPathSeparator) path.remove_prefix(1);
  if (path.empty() || !IsSafeRelativePath(path)) return false;
  for (;;) {
    const std::size_t at = path.find(kPathSeparator);
    const std::string_view part = path.substr(0, at);
    if (part.empty() || part == "." || part == "..") return false;
    parts.push_back(part);
    if (at == std::string_view::npos) return true;
    path.remove_prefix(at + 1);
  }
}

// Enters folder name of the open folder parent, creating it when allowed (and, with durable
// copies, flushing the parent so that the new folder survives a power loss with the files
// copied into it). Returns 1 with folder set, -1 when it is missing and may not be created,
// 0 on failure.
int EnterFolder(int parent, std::string_view name, bool may_create, bool durable,
                fs::UniqueFd& folder) {
  const std::string name_z(name);
  folder.Reset(::openat(parent, name_z.c_str(), kFolderOpenFlags | O_NOFOLLOW));
  if (folder) return 1;
  if (errno != ENOENT) return 0;  // a file or a link in the way, or no access
  if (!may_create) return -1;
  if (::mkdirat(parent, name_z.c_str(), kNewFolderMode) == 0) {
    if (durable) ::fsync(parent);
  } else if (errno != EEXIST) {
    return 0;
  }
  folder.Reset(::openat(parent, name_z.c_str(), kFolderOpenFlags | O_NOFOLLOW));
  return folder ? 1 : 0;
}

}  // namespace

std::string TargetFolderPath(std::string_view folder_address) {
  return std::string(FolderOfSearchAddress(folder_address));
}

int EnsureTargetRoot(std::string_view folder_address, const CSyncParam& param) {
  const std::string folder = TargetFolderPath(folder_address);
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kRootExists;
  if (!SubfoldersAllowed(param)) return kRootNotAllowed;
  if (::mkdir(folder.c_str(), kNewFolderMode) == 0) return kRootCreated;
  // Another writer may have made it in the meantime.
  if (errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return kRootExists;
  }
  return kRootFailed;
}

int PrepareTargetPath(std::string_view destination_folder, const CGather& destination,
                      CSyncParam& param, fs::UniqueFd* parent) {
  std::vector<std::string_view> parts;
  if (!SplitRelativePath(destination.relative_path, parts)) return 0;
  const bool folder_record = destination.folder != 0;
  const std::size_t to_enter = folder_record ? parts.size() : parts.size() - 1;
  if (to_enter == 0) return 1;

  const std::string root = TargetFolderPath(destination_folder);
  if (EnsureTargetRoot(root, param) == kRootFailed) {
    LogEvent(param, {}, std::string(kRecheckBaseFolderEvent) + root);
    return 0;
  }
  fs::UniqueFd folder(::open(root.c_str(), kFolderOpenFlags));
  if (!folder) {
    const bool missing = errno == ENOENT && !SubfoldersAllowed(param);
    return missing && parts.size() > 1 ? -1 : 0;
  }
  const bool may_create = SubfoldersAllowed(param);
  for (std::size_t i = 0; i < to_enter; ++i) {
    fs::UniqueFd inner;
    const int entered = EnterFolder(folder.Get(), parts[i], may_create, param.fsync != 0, inner);
    if (entered != 1) {
      // Only a missing intermediate folder is a skip; a folder record's own folder is the
      // entry itself, and not making it is a failure.
      const bool intermediate = i + 1 < parts.size();
      return entered == -1 && intermediate ? -1 : 0;
    }
    folder = std::move(inner);
  }
  if (parent && !folder_record) *parent = std::move(folder);
  return 1;
}

}  // namespace kovalt
