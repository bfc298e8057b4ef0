// Entry names of ZIP archives: the text a stored name stands for, its place in the folder
// tree a run sees, and the bytes a relative path is stored as. A stored name is decoded
// before it is split into components, so that a CP932 name whose second byte is 0x5C ('\')
// stays one component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovalt {

// General purpose bit 11: the name and comment are UTF-8.
inline constexpr std::uint16_t kZipUtf8Flag = 0x0800;
// The name length field has 16 bits.
inline constexpr std::size_t kZipMaxNameBytes = 65535;
// Host systems in the upper byte of "version made by" whose tools store names as they lie
// on disk (UTF-8 on today's systems) without setting bit 11.
inline constexpr std::uint8_t kZipHostUnix = 3;
inline constexpr std::uint8_t kZipHostMacOs = 19;

// A name as an archive stores it.
struct StoredName {
  std::string_view bytes;
  std::uint16_t flags = 0;   // general purpose bits
  std::uint8_t host = 0;     // upper byte of "version made by"
  std::string_view extra;    // the central extra field (may hold a Unicode Path field)
};

// Returns the name as UTF-8 text: bytes as they are with bit 11 set; else the Info-ZIP
// Unicode Path field when its checksum matches the stored bytes; else bytes that are ASCII,
// or valid UTF-8 written on a Unix or macOS host, as they are; else the bytes read as CP932
// (archives from Japanese Windows tools) when every byte decodes; else valid UTF-8 as it is
// (Unix tools that leave the host at MS-DOS); else CP932 with each undecodable byte escaped,
// so that names differing in such bytes stay different. Returns nullopt for bit 11 over
// invalid UTF-8.
std::optional<std::string> EntryNameText(const StoredName& name);

// Why an entry name is refused.
enum class NameProblem : std::uint8_t {
  kNone,
  kEmpty,     // nothing but separators and "." components
  kAbsolute,  // begins with a separator or a drive ("C:")
  kParent,    // has a ".." component
  kNul,       // holds a NUL character
  kBadText,   // flagged UTF-8 that is not
  // Only refused when writing:
  kBackslash, // a '\' inside a component, which Windows tools read as a separator
  kTooLong,   // more than 65,535 bytes stored
};

// Returns a short English text naming the problem, for log lines.
std::string_view NameProblemText(NameProblem problem);

// A decoded entry name placed in the folder tree.
struct EntryPath {
  std::string path;     // "a.txt" in the root, "/sub/a.txt" below it; empty when refused
  bool folder = false;  // the stored name ends with a separator
  NameProblem problem = NameProblem::kNone;
};

// Places a decoded name in the tree: '/' and '\' both separate components, empty and "."
// components are dropped. Returns the path in the run's form, or the problem that refuses
// the name (absolute, drive, "..", NUL, nothing left).
EntryPath ParseEntryName(std::string_view text);

// The stored form of a name to be written.
struct EncodedName {
  std::string bytes;        // '/' separators, no leading separator; a folder ends with '/'
  std::uint16_t flags = 0;  // kZipUtf8Flag when the bytes are UTF-8 beyond ASCII
  std::string extra;        // a Unicode Path field for a name beyond ASCII
  std::string text;         // the name as UTF-8 text, in the form of bytes
  NameProblem problem = NameProblem::kNone;  // why the name cannot be written
};

// Returns how a relative path ("a.txt", "/sub/a.txt") is stored so that a Japanese Windows
// reads it: ASCII as it is; CP932 when every character has a CP932 form; else UTF-8 with
// bit 11. A name beyond ASCII also gets a Unicode Path field, which Unix tools read. Refuses
// (problem set) a path that is not a safe relative name (ParseEntryName refuses it), that
// holds a '\' (Windows tools would split it into folders), or that takes more than 65,535
// bytes.
EncodedName EncodeEntryName(std::string_view relative_path, bool folder);

}  // namespace kovalt
