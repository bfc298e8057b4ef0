#include "core/scan/own_temp_names.h"

#include "core/archive/kept_versions.h"
#include "core/base/copy_temp_name.h"
#include "platform/fs/atomic_file.h"

namespace kovalt {

bool IsOwnTempName(std::string_view name) {
  // Every form is hidden: anything else is decided by its first byte.
  if (name.empty() || name.front() != '.') return false;
  return IsCopyTempName(name) || fs::IsAtomicTempName(name) || name == kKeepFolderName;
}

}  // namespace kovalt
