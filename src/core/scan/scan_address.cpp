#include "core/scan/scan_address.h"

#include "core/target/target_address.h"

namespace kovalt {

std::uint16_t FolderFindKind(const CChkString& entry) {
  // An archive reached over FTP is listed by the FTP lister.
  if (IsFtpKind(entry.target_kind)) return kKindFtp;
  if (entry.target_kind > 0) return ListedKindOf(entry.target_kind);
  const std::uint16_t kind = ListedKindOf(ParseAddress(entry.address).Kind().Number());
  return kind != 0 ? kind : kKindLocal;
}

}  // namespace kovalt
