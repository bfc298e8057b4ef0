// Entry names of LZH archives. Stored names are CP932 (or UTF-16LE in the extensions Windows
// archivers add) with '\', '/' or the byte 0xFF between components; they are decoded before
// they are split, since a CP932 character such as 表 (95 5C) ends in the byte of '\'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/backends/lzh/lzh_entry.h"

namespace kovalt {

// The name fields one header holds; absent fields are nullopt.
struct LzhNameFields {
  std::optional<std::string> name;        // base header or extension 0x01 (legacy bytes)
  std::optional<std::string> folder;      // extension 0x02: components each ended by 0xFF
  std::optional<std::string> utf16_name;  // extension 0x44: UTF-16LE
  std::optional<std::string> utf16_folder;  // extension 0x45: UTF-16LE
  bool unix_origin = false;  // written on Unix, where names are often UTF-8
};

// Returns the stored name as UTF-8 with '/' between components (LzhEntry::name). The UTF-16
// fields win over the legacy ones; legacy bytes are CP932, or UTF-8 from a Unix archiver when
// they are valid UTF-8.
std::string DecodeLzhName(const LzhNameFields& fields);

// Returns Kovalt's relative path of a decoded stored name (LzhEntry::relative_path).
std::string LzhRelativePath(std::string_view name);

// True when a decoded stored name may be extracted below a folder: not empty, not absolute
// (no leading '/' or '\', no drive letter), no ".." component, no NUL.
bool IsSafeLzhName(std::string_view name);

// A relative path in the CP932 form a level-2 header stores it.
struct EncodedLzhName {
  std::string folder;  // each folder component followed by 0xFF; empty in the root
  std::string name;    // the last component; empty for a folder record
};

// Encodes a relative path ("name", "/sub/name" or "sub/name") for a file entry, or for a
// folder record with folder set. Fails with a text for the log when a component is empty,
// "." or "..", holds '\' or NUL, or a character has no CP932 form.
LzhStatus EncodeLzhName(std::string_view relative_path, bool folder, EncodedLzhName& encoded);

}  // namespace kovalt
