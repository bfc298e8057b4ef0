#include "core/scan/recycle_guard.h"

#include <algorithm>

#include "core/base/path_join.h"
#include "core/rows/gather.h"

namespace kovalt {
namespace {

constexpr std::string_view kTrash = ".Trash";

bool AllOf(std::string_view text, bool allow_dash) {
  return std::all_of(text.begin(), text.end(), [allow_dash](char c) {
    return (c >= '0' && c <= '9') || (allow_dash && c == '-');
  });
}

}  // namespace

bool IsRecycleBinFolder(std::string_view relative_path, std::string_view recycle_prefix) {
  const std::string_view name = WithoutLeadingSeparator(relative_path);
  if (!recycle_prefix.empty() && name.starts_with(recycle_prefix) &&
      AllOf(name.substr(recycle_prefix.size()), true)) {
    return true;
  }
  if (name == kTrash) return true;
  if (name.size() > kTrash.size() + 1 && name.starts_with(kTrash) &&
      name[kTrash.size()] == '-') {
    return AllOf(name.substr(kTrash.size() + 1), false);
  }
  return false;
}

}  // namespace kovalt
