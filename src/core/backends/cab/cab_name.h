// Names of cabinet entries: the stored bytes ('\' separators, CP932 or UTF-8 with attribute
// 0x80) and Kovalt's relative paths ("name" at the root, "/sub/name" deeper).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/japanese_codec.h"

namespace kovalt {

// The attribute bit that says a stored name is UTF-8 rather than the ANSI code page.
inline constexpr std::uint16_t kCabNameIsUtf8 = 0x80;
inline constexpr std::uint16_t kCabReadOnly = 0x01;
inline constexpr std::uint16_t kCabArchive = 0x20;
// The longest stored name readers accept, without its terminating NUL.
inline constexpr std::size_t kCabMaxNameBytes = 255;

// The UTF-8 name of stored name bytes, with '/' in place of every '\'. The bytes are decoded
// whole before any split, since a CP932 character may end in byte 0x5C. Names without the
// UTF-8 attribute are CP932, decoded by decoder; undecodable bytes are kept visible as U+FFFD
// and hex digits.
std::string DecodeCabName(std::string_view stored, bool utf8, text::Cp932Decoder& decoder);

// False for a decoded name that would not stay inside a destination folder: empty, absolute
// ("/x", "\x", "C:x"), holding an empty, "." or ".." component, or a NUL.
bool IsSafeCabName(std::string_view name);

// Kovalt's relative path of a safe decoded name: "a.txt" stays, "sub/a.txt" is "/sub/a.txt".
std::string CabRelativePath(std::string_view name);

// How names with characters beyond ASCII are stored. Japanese Windows tools read CP932;
// cabextract, gcab and 7z on Linux read only UTF-8 names (attribute 0x80) as they were.
enum class CabNameForm {
  kCp932WhenPossible,  // CP932 when every character has a CP932 form, else UTF-8
  kUtf8,               // UTF-8 for every name that is not plain ASCII
};

struct StoredCabName {
  std::string bytes;  // '\' separated, no leading separator
  bool utf8 = false;  // set: the attribute 0x80 must be stored with it
};

// The stored form of a relative path ("a.txt" or "/sub/a.txt") in the given form; plain
// ASCII is stored as it is in both. nullopt for a path that is unsafe, holds a '\' of its
// own, is not valid UTF-8 or is longer than a cabinet name can be.
std::optional<StoredCabName> EncodeCabName(
    std::string_view relative_path, CabNameForm form = CabNameForm::kCp932WhenPossible);

}  // namespace kovalt
