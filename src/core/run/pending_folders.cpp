/*
 * Keeps a list of folders waiting to be handled, grouped by their first path component, with
 * deeper folders ahead of shallower ones inside each group.
 */
#include "core/run/pending_folders.h"

#include <algorithm>
#include <string_view>

#include "core/base/path_join.h"

namespace kovalt {

namespace {

std::string_view Trimmed(const CGather& g) {
  return WithoutLeadingSeparator(g.relative_path);
}

std::size_t ComponentCount(std::string_view path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), kPathSeparator)) + 1;
}

std::string_view FirstComponent(std::string_view path) {
  return path.substr(0, path.find(kPathSeparator));
}

}  // namespace

// Inserts before the first entry of the same group that is no deeper, or else before the first
// entry of another group that follows deeper group entries. For example, inserting "x/y/z" into
// ["x/y", "x"] puts it first, while "q" added to ["x"] goes to the end.
void InsertPendingFolder(std::vector<PendingFolder>& list, PendingFolder folder) {
  const std::string_view path = Trimmed(folder.entry);
  const std::size_t depth = ComponentCount(path);
  bool met_deeper = false;
  for (auto it = list.begin(); it != list.end(); ++it) {
    const std::string_view listed = Trimmed(it->entry);
    // The group test is a plain prefix test of the trimmed path against the listed entry's first
    // component.
    const bool same_group = path.starts_with(FirstComponent(listed));
    if (same_group) {
      if (ComponentCount(listed) <= depth) {
        list.insert(it, std::move(folder));
        return;
      }
      met_deeper = true;
    } else if (met_deeper) {
      list.insert(it, std::move(folder));
      return;
    }
  }
  list.push_back(std::move(folder));
}

}  // namespace kovalt
