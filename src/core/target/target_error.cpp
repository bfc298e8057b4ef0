#include "core/target/target_error.h"

#include <cerrno>
#include <system_error>

namespace kovalt {

std::string TargetError::Describe() const {
  std::string line = path;
  if (!line.empty()) line += ": ";
  line += text;
  line += " (";
  line += source;
  line += ' ';
  line += std::to_string(code);
  line += ')';
  return line;
}

TargetErrorKind KindOfErrno(int error) {
  switch (error) {
    case ENOENT: return TargetErrorKind::kNotFound;
    case EEXIST: return TargetErrorKind::kExists;
    case ENOTDIR: return TargetErrorKind::kNotAFolder;
    case EISDIR: return TargetErrorKind::kIsAFolder;
    case ELOOP: return TargetErrorKind::kIsALink;
    case ENOTEMPTY: return TargetErrorKind::kNotEmpty;
    case EROFS: return TargetErrorKind::kReadOnly;
    case EACCES:
    case EPERM: return TargetErrorKind::kNoPermission;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return TargetErrorKind::kNoSpace;
    // A path that would leave the target's tree.
    case EXDEV: return TargetErrorKind::kBadPath;
    case ECANCELED: return TargetErrorKind::kStopped;
    default: return TargetErrorKind::kIo;
  }
}

TargetError ErrnoError(int error, std::string_view path) {
  return {KindOfErrno(error), std::string(kErrnoErrorSource), error,
          std::generic_category().message(error), std::string(path)};
}

TargetError TargetLayerError(TargetErrorKind kind, std::string_view text,
                             std::string_view path) {
  return {kind, std::string(kTargetErrorSource), static_cast<int>(kind), std::string(text),
          std::string(path)};
}

}  // namespace kovalt
