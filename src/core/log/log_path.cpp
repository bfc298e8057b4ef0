#include "core/log/log_path.h"

#include "core/target/search_address.h"
#include "core/target/target_address.h"

namespace kovalt {

std::string AddressForLog(std::string_view address) { return AddressWithoutPassword(address); }

std::string LogFolder(std::string_view folder_address) {
  return AddressForLog(FolderOfSearchAddress(folder_address));
}

std::string LogPath(std::string_view folder_address, std::string_view relative_path) {
  return JoinFolderPath(LogFolder(folder_address), relative_path);
}

}  // namespace kovalt
