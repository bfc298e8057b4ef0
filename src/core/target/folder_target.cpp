/*
 * Gives FolderTarget's default answers for its optional operations. Links and kernel copies are
 * refused with kUnsupported, which CopyEntry takes as its cue to copy the bytes itself, and no
 * reading twin is offered.
 */
#include "core/target/folder_target.h"

namespace kovalt {

TargetResult<std::string> FolderTarget::ReadLink(std::string_view path) {
  return Unsupported("symbolic links", path);
}

TargetStatus FolderTarget::WriteLink(std::string_view path, std::string_view /*link_text*/,
                                     const WriteOptions& /*options*/) {
  return Unsupported("symbolic links", path);
}

TargetResult<CopiedEntry> FolderTarget::CopyFromSameBackEnd(FolderTarget& /*source*/,
                                                            std::string_view /*source_path*/,
                                                            std::string_view path,
                                                            const CopyControl& /*control*/) {
  return Unsupported("kernel copies", path);
}

std::unique_ptr<FolderTarget> FolderTarget::OpenReadingTwin() { return nullptr; }

TargetError FolderTarget::Unsupported(std::string_view what, std::string_view path) const {
  // For a target at "/data" and what "symbolic links", the text is "/data does not support
  // symbolic links".
  return TargetLayerError(TargetErrorKind::kUnsupported,
                          Address() + " does not support " + std::string(what), path);
}

}  // namespace kovalt
