#include "core/run/remove_target_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "core/log/log_path.h"
#include "core/log/run_log.h"
#include "core/run/changed_since_scan.h"
#include "core/run/copy_temp_name.h"
#include "core/run/dest_attributes.h"
#include "core/run/file_transfer.h"
#include "core/run/run_roots.h"
#include "core/run/sync_param.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

int RemoveTargetEntry(std::string_view folder, int folder_index, const CGather& entry,
                      CSyncParam& param) {
  // Deleting inside an archive would rewrite it for each row; the row says it failed instead.
  if ((entry.kind & 0xF0) == kKindZip) {
    LogLine(param.log_text,
            std::string(kZipEntryNotDeletedLog) + LogPath(folder, entry.relative_path));
    return 0;
  }
  fs::UniqueFd owned;
  const int root = RootOfEntry(param.roots, folder_index, std::string(folder), false, owned);
  if (root < 0) return 0;
  fs::UniqueFd dir(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return 0;
  std::string_view rest = entry.relative_path;
  if (!rest.empty() && rest.front() == kPathSeparator) rest.remove_prefix(1);
  for (std::size_t cut; (cut = rest.find(kPathSeparator)) != std::string_view::npos;) {
    const std::string component(rest.substr(0, cut));
    if (component.empty() || component == "." || component == "..") return 0;
    fs::UniqueFd next(
        ::openat(dir.Get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return 0;
    dir = std::move(next);
    rest.remove_prefix(cut + 1);
  }
  const std::string name(rest);
  if (name.empty() || name == "." || name == "..") return 0;
  if (entry.folder != 0) {
    // Leftovers of killed copies are ours to clear; anything else keeps the folder.
    fs::UniqueFd folder_fd(
        ::openat(dir.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder_fd) RemoveStaleCopyTemps(folder_fd.Get(), CopyTempHostTag(), ::getpid());
    return ::unlinkat(dir.Get(), name.c_str(), AT_REMOVEDIR) == 0 ? 1 : 0;
  }
  // A file changed since the scan is someone's newer work: it stays.
  const std::string shown_path = LogPath(folder, entry.relative_path);
  if (ChangedSinceScan(dir.Get(), name, shown_path, entry, param)) return kOutcomeCodeSkipped;
  const int attributes = ClearDestAttributesAt(dir.Get(), name, shown_path, param);
  if (attributes < 0) return attributes;
  // The question about a read-only file may have waited long: look again.
  if (attributes == 1 && ChangedSinceScan(dir.Get(), name, shown_path, entry, param)) {
    RestoreReadOnly(dir.Get(), name);
    return kOutcomeCodeSkipped;
  }
  return ::unlinkat(dir.Get(), name.c_str(), 0) == 0 ? 1 : 0;
}

}  // namespace kovalt
