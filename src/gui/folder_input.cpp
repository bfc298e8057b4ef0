#include "gui/folder_input.h"

#include "core/remote/match_extension.h"

namespace kovalt::gui {
namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Writes a share typed the Windows way or as an smb URL in the form mount.cifs uses.
std::string NormaliseShare(std::string_view typed) {
  std::string out;
  if (StartsWithNoCase(typed, "smb://")) {
    out = "//" + std::string(typed.substr(6));
  } else if (typed.size() >= 2 && typed[0] == '\\' && typed[1] == '\\') {
    out = std::string(typed);
    for (char& c : out) {
      if (c == '\\') c = '/';
    }
  } else {
    out = std::string(typed);
  }
  return out;
}

}  // namespace

ClassifiedInput ClassifyFolderInput(std::string_view typed) {
  ClassifiedInput result;
  if (typed.empty()) return result;
  result.address = std::string(typed);
  if (Contains(typed, "ftp://") || Contains(typed, "ftps://")) {
    result.kind = FolderInputKind::kFtp;
  } else if (Contains(typed, "http://")) {
    result.kind = FolderInputKind::kWeb;
  } else if (Contains(typed, "LAN://")) {
    result.kind = FolderInputKind::kLanProfile;
  } else if (ArchiveBitsOf(typed) != 0) {
    result.kind = FolderInputKind::kArchive;
  } else {
    result.kind = FolderInputKind::kFolder;
    result.address = NormaliseShare(typed);
    if (result.address.back() != '/') result.address += '/';
  }
  return result;
}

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
