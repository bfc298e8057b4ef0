/*
 * Every operation of this target fails with one kNoBackEnd error, built by Refused from the
 * refusal text and the address; only Finish succeeds.
 */
#include "core/backends/refusing/refusing_target.h"

namespace kovalt {

RefusingTarget::RefusingTarget(std::string address, TargetKind kind, std::string refusal)
    : address_(std::move(address)), refusal_(std::move(refusal)) {
  // Only the kind is set; the other traits keep their defaults.
  traits_.kind = kind;
}

TargetError RefusingTarget::Refused(std::string_view path) const {
  TargetError error = TargetLayerError(TargetErrorKind::kNoBackEnd, refusal_, address_);
  // The path is appended to error.path after a '/', with one leading '/' dropped, so "/docs" and
  // "docs" both add "/docs". An empty path adds nothing.
  if (!path.empty()) {
    error.path += '/';
    error.path += path.starts_with('/') ? path.substr(1) : path;
  }
  return error;
}

TargetResult<std::vector<TargetEntry>> RefusingTarget::List(std::string_view folder) {
  return Refused(folder);
}

TargetResult<TargetEntry> RefusingTarget::Lookup(std::string_view path) { return Refused(path); }

TargetResult<std::unique_ptr<TargetReader>> RefusingTarget::OpenRead(std::string_view path) {
  return Refused(path);
}

TargetResult<std::unique_ptr<TargetWriter>> RefusingTarget::OpenWrite(
    std::string_view path, const WriteOptions& /*options*/) {
  return Refused(path);
}

TargetStatus RefusingTarget::MakeFolder(std::string_view path) { return Refused(path); }
TargetStatus RefusingTarget::RemoveFile(std::string_view path) { return Refused(path); }
TargetStatus RefusingTarget::RemoveFolder(std::string_view path) { return Refused(path); }

TargetStatus RefusingTarget::SetTime(std::string_view path, TargetTime /*modified*/) {
  return Refused(path);
}

TargetStatus RefusingTarget::SetPermissions(std::string_view path,
                                            std::uint32_t /*permissions*/) {
  return Refused(path);
}

TargetResult<std::string> RefusingTarget::ReadLink(std::string_view path) {
  return Refused(path);
}

TargetStatus RefusingTarget::WriteLink(std::string_view path, std::string_view /*link_text*/,
                                       const WriteOptions& /*options*/) {
  return Refused(path);
}

// Nothing was connected, so nothing is to be closed.
TargetStatus RefusingTarget::Finish() { return {}; }

}  // namespace kovalt
