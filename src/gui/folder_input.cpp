/*
 * Maps the core classification of a typed address onto the folder input's kinds, and moves a
 * leading letter one step up or down the alphabet.
 */
#include "gui/folder_input.h"

#include "core/target/typed_address.h"

namespace kovalt::gui {
namespace {

// Each form maps to the kind of the same name; a value outside the enum gives kNone.
FolderInputKind KindOfForm(TypedForm form) {
  switch (form) {
    case TypedForm::kNone: return FolderInputKind::kNone;
    case TypedForm::kFtp: return FolderInputKind::kFtp;
    case TypedForm::kWeb: return FolderInputKind::kWeb;
    case TypedForm::kLanProfile: return FolderInputKind::kLanProfile;
    case TypedForm::kArchive: return FolderInputKind::kArchive;
    case TypedForm::kFolder: return FolderInputKind::kFolder;
  }
  return FolderInputKind::kNone;
}

}  // namespace

ClassifiedInput ClassifyFolderInput(std::string_view typed) {
  TypedAddress classified = ClassifyTypedAddress(typed);
  return {KindOfForm(classified.form), std::move(classified.address)};
}

// Only the sign of a nonzero step counts, moving the first character by one: "C:/dir/" with +1
// gives "D:/dir/", and "a:/" with -1 gives nullopt.
std::optional<std::string> ShiftDriveLetter(std::string_view address, int step) {
  if (address.empty()) return std::nullopt;
  const char c = address[0];
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  if (!upper && !lower) return std::nullopt;
  const char first = upper ? 'A' : 'a';
  const char last = upper ? 'Z' : 'z';
  if ((step < 0 && c == first) || (step > 0 && c == last)) return std::nullopt;
  std::string shifted(address);
  shifted[0] = static_cast<char>(c + (step < 0 ? -1 : 1));
  return shifted;
}

}  // namespace kovalt::gui
