#include "cli/folder_argument.h"

#include <filesystem>
#include <system_error>

#include "core/target/target_address.h"

namespace kovalt::cli {
namespace {

// True when text holds nothing but white space (the ideographic space among it): most likely
// an unset variable in a script, not the name of a folder to create in the working directory.
bool IsBlank(std::string_view text) {
  constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  while (!text.empty()) {
    if (text.starts_with(kIdeographicSpace)) {
      text.remove_prefix(kIdeographicSpace.size());
    } else if (std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos) {
      text.remove_prefix(1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

FolderArgument MakeFolderAddress(std::string_view typed) {
  FolderArgument result;
  if (typed.empty()) {
    result.error = "an empty folder name";
    return result;
  }
  if (IsBlank(typed)) {
    result.error = "a blank folder name";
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
