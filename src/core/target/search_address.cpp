#include "core/target/search_address.h"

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

}  // namespace kovalt
