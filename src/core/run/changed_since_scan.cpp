/*
 * Compares a comparison file's present size and modification seconds with those its scan recorded,
 * and logs a line when they differ. Both overloads end in Changed: the first gets the values from
 * fstatat, the second from a target entry.
 */
#include "core/run/changed_since_scan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "core/param/run_log.h"
#include "core/param/sync_param.h"

namespace kovalt {
namespace {

std::string Described(std::int64_t time, std::uint64_t size, CSyncParam& param) {
  return std::string(param.stamps.Format(time).Text()) + " " + std::to_string(size) + " バイト";
}

bool Changed(std::int64_t time, std::uint64_t size, std::string_view shown_path,
             const CGather& scanned, CSyncParam& param) {
  // Only whole seconds are compared. A file of the same size whose time moved by less than a
  // second counts as unchanged.
  if (time == scanned.time && size == scanned.size) return false;
  std::string line(kChangedSinceScanLog);
  line.append(shown_path)
      .append(" (比較時 ")
      .append(Described(scanned.time, scanned.size, param))
      .append(" / 現在 ")
      .append(Described(time, size, param))
      .append(")");
  LogLine(param.log_text, line);
  return true;
}

}  // namespace

bool ChangedSinceScan(int folder_fd, std::string_view name, std::string_view shown_path,
                      const CGather& scanned, CSyncParam& param) {
  const std::string name_z(name);
  struct stat st {};
  // When fstatat fails, the entry counts as unchanged and nothing is logged.
  if (::fstatat(folder_fd, name_z.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A folder counts as size 0, so for folders only the time can differ.
  const auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  return Changed(static_cast<std::int64_t>(st.st_mtime), size, shown_path, scanned, param);
}

bool ChangedSinceScan(const TargetEntry& present, std::string_view shown_path,
                      const CGather& scanned, CSyncParam& param) {
  return Changed(present.modified.seconds, present.size, shown_path, scanned, param);
}

}  // namespace kovalt
