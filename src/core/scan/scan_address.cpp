#include "core/scan/scan_address.h"

#include "core/compare/gather.h"
#include "core/target/target_address.h"

namespace kovalt {

std::string SearchAddress(std::string_view folder) {
  std::string address(folder);
  if (!address.empty() && address.back() != kPathSeparator) address += kPathSeparator;
  address += kSearchPattern;
  return address;
}

std::string_view FolderOfSearchAddress(std::string_view address) {
  if (address.starts_with(kFileUrlPrefix)) address.remove_prefix(kFileUrlPrefix.size());
  if (address.ends_with(kSearchPattern)) {
    address.remove_suffix(kSearchPattern.size());
  } else if (address.ends_with('*')) {
    address.remove_suffix(1);
  }
  while (address.size() > 1 && address.back() == kPathSeparator) address.remove_suffix(1);
  return address;
}

std::string JoinFolderPath(std::string_view folder, std::string_view relative_path) {
  std::string path(folder);
  if (!relative_path.empty() && relative_path.front() == kPathSeparator) {
    relative_path.remove_prefix(1);
  }
  if (relative_path.empty()) return path;
  if (!path.empty() && path.back() != kPathSeparator) path.push_back(kPathSeparator);
  path.append(relative_path);
  return path;
}

std::string SubfolderSearchAddress(std::string_view address, std::string_view name) {
  if (address.ends_with(kSearchPattern)) {
    address.remove_suffix(kSearchPattern.size());
  } else if (address.ends_with('*')) {
    address.remove_suffix(1);
  }
  std::string sub(address);
  if (!sub.empty() && sub.back() != kPathSeparator) sub += kPathSeparator;
  sub += name;
  sub += kPathSeparator;
  sub += kSearchPattern;
  return sub;
}

std::uint16_t FolderFindKind(const CChkString& entry) {
  // An archive reached over FTP is listed by the FTP lister.
  if (IsFtpKind(entry.target_kind)) return kKindFtp;
  if (entry.target_kind > 0) return ListedKindOf(entry.target_kind);
  const std::uint16_t kind = ListedKindOf(ParseAddress(entry.address).Kind().Number());
  return kind != 0 ? kind : kKindLocal;
}

}  // namespace kovalt
