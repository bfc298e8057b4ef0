// What a folder address typed into the desktop program's folder input becomes before it is
// stored as a folder entry. The input looks for the address forms anywhere in the text, as the
// input always has; connecting the stored address is the connection step's (ParseAddress).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kovalt {

enum class TypedForm : std::uint8_t { kNone, kFtp, kWeb, kLanProfile, kArchive, kFolder };

struct TypedAddress {
  TypedForm form = TypedForm::kNone;
  std::string address;  // what the folder entry stores
};

// Empty text gives kNone; text holding "ftp://" (or "ftps://"), "http://" or "LAN://" is kept
// as typed; an archive file (.lzh, .cab, .zip by the extension rule) is kept as typed whether
// it exists or not; anything else is a folder that gets a trailing '/', a share typed as
// \\server\share\dir or smb://server/share/dir written as //server/share/dir/.
TypedAddress ClassifyTypedAddress(std::string_view typed);

}  // namespace kovalt
