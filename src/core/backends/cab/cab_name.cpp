/*
 * Converts between stored cabinet entry names and relative paths. Decoding turns the stored bytes
 * into a UTF-8 name, and the safety check decides whether that name may become a relative path.
 * Encoding strips the leading separator, checks the name, picks ASCII, CP932 or UTF-8 bytes, then
 * limits the length.
 */
#include "core/backends/cab/cab_name.h"

#include <algorithm>

#include "core/base/path_join.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace kovalt {

std::string DecodeCabName(std::string_view stored, bool utf8, text::Cp932Decoder& decoder) {
  std::string name = utf8 ? std::string(stored) : decoder.DecodeEscaped(stored);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

bool IsSafeCabName(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  // One pass over the bytes: no NUL, and between separators no empty, "." or ".." component
  // (a leading separator makes the first one empty).
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    // A '/' after the end closes the last component, so "a/" fails on its empty tail and an empty
    // name fails at once.
    const char c = i < name.size() ? name[i] : '/';
    if (c == '\0') return false;
    if (c != '/' && c != '\\') continue;
    const std::string_view component = name.substr(start, i - start);
    if (component.empty() || component == "." || component == "..") return false;
    start = i + 1;
  }
  return true;
}

std::string CabRelativePath(std::string_view name) {
  if (name.find('/') == std::string_view::npos) return std::string(name);
  std::string path(1, kPathSeparator);
  path.append(name);
  return path;
}

std::optional<StoredCabName> EncodeCabName(std::string_view relative_path, CabNameForm form) {
  const std::string_view name = WithoutLeadingSeparator(relative_path);
  // A '\' of the path's own would read back as a separator, since '\' is what stored separators
  // become.
  if (name.find('\\') != std::string_view::npos || !IsSafeCabName(name)) return std::nullopt;
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  StoredCabName stored;
  std::optional<std::string> cp932;
  if (ascii) {
    stored.bytes = std::string(name);
  } else if (form == CabNameForm::kCp932WhenPossible && (cp932 = text::Utf8ToCp932(name))) {
    stored.bytes = std::move(*cp932);
  } else {
    if (!text::IsValidUtf8(name)) return std::nullopt;
    stored.bytes = std::string(name);
    stored.utf8 = true;
  }
  // The limit is checked on the encoded bytes, whose count differs between CP932 and UTF-8.
  if (stored.bytes.size() > kCabMaxNameBytes) return std::nullopt;
  // Separators are replaced after encoding: CP932 never makes a '/' byte of a character.
  std::replace(stored.bytes.begin(), stored.bytes.end(), '/', '\\');
  return stored;
}

}  // namespace kovalt
