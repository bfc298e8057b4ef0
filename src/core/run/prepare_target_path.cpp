#include "core/run/prepare_target_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/base/path_join.h"
#include "core/base/safe_relative_path.h"
#include "core/log/event_file.h"
#include "core/param/run_roots.h"
#include "core/param/sync_param.h"
#include "core/run/apply_folder_finishes.h"
#include "core/scan/scan_address.h"
#include "platform/fs/open_beneath.h"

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
  path = WithoutLeadingSeparator(path);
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

// How new folders are made: with the base folder's permission bits and owner, where known.
struct FolderMaking {
  bool may_create = false;
  bool durable = false;
  int base_root = -1;                    // the base folder's root, for the bits and the owner
  int folder_index = 0;
  std::vector<FolderFinish>* finishes = nullptr;
};

// Gives a new folder the base folder's owner where this process may: a privileged run keeps
// the owner, others at least the group when they belong to it.
void TakeOwner(int folder, const struct stat& source) {
  if (::geteuid() == 0) {
    [[maybe_unused]] const int ignored = ::fchown(folder, source.st_uid, source.st_gid);
  } else if (source.st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(folder, static_cast<uid_t>(-1), source.st_gid);
  }
}

// Enters folder name (its path relative to the root is relative) of the open folder parent,
// creating it when allowed (and, with durable copies, flushing the parent so that the new
// folder survives a power loss with the files copied into it). A new folder is made with the
// base folder's permission bits (the owner keeps write and search access until the run ends,
// so that it can be filled) and never wider. Returns 1 with folder set, -1 when it is missing
// and may not be created, 0 on failure.
int EnterFolder(int parent, std::string_view name, const std::string& relative,
                const FolderMaking& making, fs::UniqueFd& folder) {
  const std::string name_z(name);
  folder.Reset(::openat(parent, name_z.c_str(), kFolderOpenFlags | O_NOFOLLOW));
  if (folder) return 1;
  if (errno != ENOENT) return 0;  // a file or a link in the way, or no access
  if (!making.may_create) return -1;

  FolderFinish finish;
  struct stat source {};
  const bool known = ReadFolderFinish(making.base_root, making.folder_index, relative, false,
                                      finish, &source);
  const mode_t mode =
      known ? static_cast<mode_t>(finish.mode) | S_IRWXU : kNewFolderMode;
  if (::mkdirat(parent, name_z.c_str(), mode) == 0) {
    folder.Reset(::openat(parent, name_z.c_str(), kFolderOpenFlags | O_NOFOLLOW));
    if (!folder) return 0;
    if (known) {
      TakeOwner(folder.Get(), source);
      // The umask narrowed the bits; the folder gets exactly the base's (never more).
      ::fchmod(folder.Get(), mode);
      if (making.finishes) making.finishes->push_back(std::move(finish));
    }
    if (making.durable) ::fsync(parent);
    return 1;
  }
  if (errno != EEXIST) return 0;
  folder.Reset(::openat(parent, name_z.c_str(), kFolderOpenFlags | O_NOFOLLOW));
  return folder ? 1 : 0;
}

}  // namespace

std::string TargetFolderPath(std::string_view folder_address) {
  return std::string(FolderOfSearchAddress(folder_address));
}

int PrepareTargetPath(std::string_view destination_folder, const CGather& destination,
                      CSyncParam& param, fs::UniqueFd* parent,
                      std::vector<FolderFinish>* finishes, bool* root_failed) {
  std::vector<std::string_view> parts;
  if (!SplitRelativePath(destination.relative_path, parts)) return 0;
  const bool folder_record = destination.folder != 0;
  const std::size_t to_enter = folder_record ? parts.size() : parts.size() - 1;
  if (to_enter == 0 && parent == nullptr) return 1;

  const bool may_create = SubfoldersAllowed(param);
  const std::string root = TargetFolderPath(destination_folder);
  // A destination without an entry number is reached by its address (callers without a run).
  const int index = destination.folder_index >= 1 ? destination.folder_index : -1;
  fs::UniqueFd owned;
  // A comparison folder the run makes gets the base folder's bits (the owner keeps access).
  mode_t root_mode = kNewFolderMode;
  struct stat base_root {};
  if (const int base = RootFd(param.roots, 0); base >= 0 && ::fstat(base, &base_root) == 0) {
    root_mode = (base_root.st_mode & 07777) | S_IRWXU;
  }
  const int root_fd = RootOfEntry(param.roots, index, root, may_create, owned, root_mode);
  if (root_fd < 0) {
    if (root_failed) *root_failed = true;
    if (errno == ENOENT && !may_create) return parts.size() > 1 ? -1 : 0;
    LogEvent(param, {}, std::string(kRecheckBaseFolderEvent) + root);
    return 0;
  }
  // The deepest folder of the chain that is there already is opened in one step (the kernel
  // walks it without following links); only the folders below it are entered one by one, so
  // deep trees do not cost a walk from the root for every folder.
  std::size_t first = to_enter;
  std::string relative;
  fs::UniqueFd folder;
  for (;;) {
    relative.clear();
    for (std::size_t i = 0; i < first; ++i) {
      if (i != 0) relative += kPathSeparator;
      relative += parts[i];
    }
    folder.Reset(fs::OpenBeneath(root_fd, relative, kFolderOpenFlags));
    if (folder || first == 0 || errno != ENOENT) break;
    --first;
  }
  if (!folder) return 0;
  const FolderMaking making{may_create, param.fsync != 0, RootFd(param.roots, 0), index,
                            finishes};
  for (std::size_t i = first; i < to_enter; ++i) {
    if (!relative.empty()) relative += kPathSeparator;
    relative += parts[i];
    fs::UniqueFd inner;
    const int entered = EnterFolder(folder.Get(), parts[i], relative, making, inner);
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
