/*
 * Converts between the bytes LZH headers store for names and UTF-8 paths. Legacy fields are split
 * at 0xFF before any charset conversion, and '\' becomes '/' only afterwards; UTF-16 fields are
 * split at '\' or U+FFFF code units. LzhRelativePath and IsSafeLzhName then work on the decoded
 * text. EncodeLzhName goes the other way for a level-2 header, ending each folder component with
 * 0xFF.
 */
#include "core/backends/lzh/lzh_name.h"

#include <vector>

#include "core/base/safe_relative_path.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

constexpr char kFolderEnd = '\xFF';

// Decodes one run of legacy bytes that holds no 0xFF.
std::string DecodeLegacy(std::string_view bytes, bool unix_origin) {
  // Bytes from a Unix archiver are kept as they are when they already form valid UTF-8; anything
  // else goes through the escaping CP932 decoder.
  if (unix_origin && text::IsValidUtf8(bytes)) return std::string(bytes);
  return text::Cp932ToUtf8Escaped(bytes);
}

// Decodes legacy bytes piece by piece between 0xFF bytes (never part of a CP932 character),
// then turns '\' into '/'.
std::string DecodeLegacyPath(std::string_view bytes, bool unix_origin) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    // When no 0xFF is left, end is npos and end - start is huge, which substr clamps to the rest;
    // e.g. "a\xFFb" decodes "a", adds '/', then decodes "b".
    const std::size_t end = bytes.find(kFolderEnd, start);
    out += DecodeLegacy(bytes.substr(start, end - start), unix_origin);
    if (end == std::string_view::npos) break;
    out += '/';
    start = end + 1;
  }
  // The swap runs on the UTF-8 result, where a '\' byte can only be that character itself.
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string DecodeUtf16Path(std::string_view bytes) {
  std::string out;
  std::size_t start = 0;
  // Units are read little-endian, two bytes at a time; a trailing odd byte is never examined but
  // stays in the last piece handed to the converter.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<std::uint8_t>(bytes[i]) |
                          static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
    // Some writers end folder components with U+FFFF, the wide form of 0xFF.
    if (unit == '\\' || unit == 0xFFFF) {
      out += text::Utf16LeBytesToUtf8(bytes.substr(start, i - start));
      out += '/';
      start = i + 2;
    }
  }
  out += text::Utf16LeBytesToUtf8(bytes.substr(start));
  return out;
}

}  // namespace

// A UTF-16 field wins over its legacy counterpart for folder and name separately; e.g. folder "a/"
// (from "a\xFF") and name "b" give "a/b" with no extra '/'.
std::string DecodeLzhName(const LzhNameFields& fields) {
  std::string folder;
  if (fields.utf16_folder) {
    folder = DecodeUtf16Path(*fields.utf16_folder);
  } else if (fields.folder) {
    folder = DecodeLegacyPath(*fields.folder, fields.unix_origin);
  }
  std::string name;
  if (fields.utf16_name) {
    name = DecodeUtf16Path(*fields.utf16_name);
  } else if (fields.name) {
    name = DecodeLegacyPath(*fields.name, fields.unix_origin);
  }
  if (!folder.empty() && folder.back() != '/' && !name.empty()) folder += '/';
  return folder + name;
}

// Empty and "." components are dropped, while ".." is kept; e.g. "./a//b/" gives "/a/b", "x" gives
// "x", and a name with no components gives "".
std::string LzhRelativePath(std::string_view name) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  // The <= lets the component after the last '/' be seen, and an empty name still runs once.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view component = name.substr(start, end - start);
    if (!component.empty() && component != ".") components.push_back(component);
    start = end + 1;
  }
  std::string path;
  if (components.size() == 1) return std::string(components.front());
  for (const std::string_view component : components) {
    path += '/';
    path += component;
  }
  return path;
}

// The leading separator and drive-letter checks are made here before IsSafeRelativePath. A name
// made only of empty or "." components, such as "./", is refused because its relative path is
// empty.
bool IsSafeLzhName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  return IsSafeRelativePath(name) && !LzhRelativePath(name).empty();
}

LzhStatus EncodeLzhName(std::string_view relative_path, bool folder, EncodedLzhName& encoded) {
  encoded = {};
  // shown keeps the path as given, for the error texts, before any separator is trimmed.
  const std::string shown(relative_path);
  if (relative_path.starts_with('/')) relative_path.remove_prefix(1);
  // Only a folder may end in '/'; for a file a trailing '/' leaves an empty last component, which
  // is refused below.
  if (folder && relative_path.ends_with('/')) relative_path.remove_suffix(1);
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= relative_path.size()) {
    std::size_t end = relative_path.find('/', start);
    if (end == std::string_view::npos) end = relative_path.size();
    components.push_back(relative_path.substr(start, end - start));
    start = end + 1;
  }
  // Every component is checked before any is converted.
  for (const std::string_view component : components) {
    if (component.empty() || component == "." || component == "..") {
      return LzhStatus::Fail("LZH: the name \"" + shown + "\" has an empty, . or .. component");
    }
    if (component.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
      return LzhStatus::Fail("LZH: the name \"" + shown + "\" holds a backslash or NUL");
    }
  }
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::optional<std::string> bytes = text::Utf8ToCp932(components[i]);
    if (!bytes) {
      return LzhStatus::Fail("LZH: the name \"" + shown + "\" has no CP932 form; not stored");
    }
    // Every component but the last goes into folder with 0xFF after it, and for a folder record
    // the last one does too; e.g. the folder "sub/x" gives folder "sub\xFFx\xFF" and an empty
    // name.
    if (i + 1 < components.size() || folder) {
      encoded.folder += *bytes;
      encoded.folder += kFolderEnd;
    } else {
      encoded.name = *bytes;
    }
  }
  return {};
}

}  // namespace kovalt
