#include "cli/folder_argument.h"

#include <filesystem>
#include <system_error>

namespace kovalt::cli {

FolderArgument MakeFolderAddress(std::string_view typed) {
  FolderArgument result;
  if (typed.empty()) {
    result.error = "an empty folder name";
    return result;
  }
  // Remote and share addresses are the connection step's to interpret.
  if (typed.find("://") != std::string_view::npos || typed.starts_with("//") ||
      typed.starts_with("\\\\")) {
    result.address = std::string(typed);
    return result;
  }
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(typed), ec);
  if (ec) {
    result.error = "cannot make " + std::string(typed) + " absolute: " + ec.message();
    return result;
  }
  std::string address = path.lexically_normal().string();
  while (address.size() > 1 && address.back() == '/') address.pop_back();
  result.address = std::move(address);
  return result;
}

}  // namespace kovalt::cli
