#include "core/log/log_path.h"

#include "core/scan/scan_address.h"

namespace kovalt {

std::string AddressForLog(std::string_view address) {
  std::size_t scheme_end = 0;
  if (address.starts_with("ftp://")) {
    scheme_end = 6;
  } else if (address.starts_with("ftps://")) {
    scheme_end = 7;
  } else {
    return std::string(address);
  }
  const std::size_t authority_end = address.find('/', scheme_end);
  const std::string_view authority = address.substr(
      scheme_end, authority_end == std::string_view::npos ? authority_end
                                                          : authority_end - scheme_end);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(address);
  std::string shown(address.substr(0, scheme_end + colon + 1));
  shown += "****";
  shown += address.substr(scheme_end + at);
  return shown;
}

std::string LogFolder(std::string_view folder_address) {
  return AddressForLog(FolderOfSearchAddress(folder_address));
}

std::string LogPath(std::string_view folder_address, std::string_view relative_path) {
  return JoinFolderPath(LogFolder(folder_address), relative_path);
}

}  // namespace kovalt
