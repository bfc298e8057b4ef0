/*
 * Records the time and permission bits a folder should end with, taken from the base side, and
 * later sets them on the comparison side. ReadFolderFinish fills a FolderFinish from an fstat of
 * the base folder, opened beneath base_root. ApplyFolderFinishes orders the collected finishes
 * deepest first, then opens each folder beneath the root of its comparison entry and applies the
 * mode and modification time.
 */
#include "core/run/apply_folder_finishes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/param/run_roots.h"
#include "core/param/sync_param.h"
#include "core/run/prepare_target_path.h"
#include "platform/fs/open_beneath.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

// The root ("") comes after every folder inside it.
std::size_t DepthOf(const std::string& relative) {
  // Depth counts path components: "" is 0, "a" is 1, and "a/b" is 2.
  if (relative.empty()) return 0;
  return 1 + static_cast<std::size_t>(std::count(relative.begin(), relative.end(), '/'));
}

}  // namespace

bool ReadFolderFinish(int base_root, int folder_index, const std::string& relative,
                      bool keep_mode, FolderFinish& finish, struct stat* status) {
  if (base_root < 0) return false;
  const fs::UniqueFd source(fs::OpenBeneath(base_root, relative, O_PATH | O_DIRECTORY));
  struct stat st {};
  if (!source || ::fstat(source.Get(), &st) != 0) return false;
  finish.folder_index = folder_index;
  finish.relative_path = relative;
  finish.time = st.st_mtim;
  // The mask keeps the permission, setuid, setgid and sticky bits; -1 tells ApplyFolderFinishes to
  // leave the bits alone.
  finish.mode = keep_mode ? -1 : static_cast<int>(st.st_mode & 07777);
  if (status != nullptr) *status = st;
  return true;
}

void ApplyFolderFinishes(std::vector<FolderFinish> finishes, CSyncParam& param) {
  // stable_sort keeps the given order among folders of equal depth.
  std::stable_sort(finishes.begin(), finishes.end(), [](const auto& a, const auto& b) {
    return DepthOf(a.relative_path) > DepthOf(b.relative_path);
  });
  for (const FolderFinish& finish : finishes) {
    // Index 0 is the base folder; finishes for it, and for indices beyond the folder list, are
    // skipped.
    if (finish.folder_index < 1 ||
        static_cast<std::size_t>(finish.folder_index) >= param.folders.size()) {
      continue;
    }
    fs::UniqueFd owned;
    const int root = RootOfEntry(
        param.roots, finish.folder_index,
        TargetFolderPath(param.folders[static_cast<std::size_t>(finish.folder_index)].address),
        false, owned);
    if (root < 0) continue;
    const fs::UniqueFd folder(
        fs::OpenBeneath(root, finish.relative_path, O_RDONLY | O_DIRECTORY));
    if (!folder) continue;
    if (finish.mode >= 0) ::fchmod(folder.Get(), static_cast<mode_t>(finish.mode));
    // UTIME_OMIT leaves the access time as it is, so only the modification time is set. The
    // results of fchmod and futimens are not checked.
    const timespec times[2] = {{0, UTIME_OMIT}, finish.time};
    ::futimens(folder.Get(), times);
  }
}

}  // namespace kovalt
