#include "core/target/typed_address.h"

#include "core/target/target_address.h"

namespace kovalt {
namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

TypedAddress ClassifyTypedAddress(std::string_view typed) {
  TypedAddress result;
  if (typed.empty()) return result;
  result.address = std::string(typed);
  if (Contains(typed, kFtpPrefix) || Contains(typed, kFtpsPrefix)) {
    result.form = TypedForm::kFtp;
  } else if (Contains(typed, "http://")) {
    result.form = TypedForm::kWeb;
  } else if (Contains(typed, kLanPrefix)) {
    result.form = TypedForm::kLanProfile;
  } else if (ArchiveFormatOfPath(typed) != ArchiveFormat::kNone) {
    result.form = TypedForm::kArchive;
  } else {
    result.form = TypedForm::kFolder;
    const TargetAddress parsed = ParseAddress(typed);
    if (parsed.form == AddressForm::kShare) result.address = parsed.path;
    if (result.address.back() != '/') result.address += '/';
  }
  return result;
}

}  // namespace kovalt
