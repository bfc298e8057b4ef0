#include "cli/folder_argument.h"

#include <filesystem>
#include <system_error>

#include "core/target/target_address.h"

namespace kovalt::cli {

FolderArgument MakeFolderAddress(std::string_view typed) {
  FolderArgument result;
  if (typed.empty()) {
    result.error = "an empty folder name";
    return result;
  }
  // Remote, share and URL addresses (file:// among them) are the connection step's to
  // interpret; only a plain path is made absolute here.
  const TargetAddress parsed = ParseAddress(typed);
  if (parsed.form != AddressForm::kLocal || parsed.path != typed) {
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
