// Outcomes of ZIP reading and writing, with the English texts that log lines carry.
#pragma once

#include <cstdint>
#include <string_view>

namespace kovalt {

enum class ZipStatus : std::uint8_t {
  kOk,
  kCannotOpen,        // the archive file cannot be opened or is not a ZIP archive
  kDamaged,           // the directory or an entry's data cannot be read
  kNotFound,          // no entry of the wanted name
  kFolderEntry,       // the entry is a folder: no file to write
  kRefusedName,       // absolute, "..", NUL, or not a name at all
  kEncrypted,         // entries with a password are never read
  kUnsupportedMethod, // neither stored nor deflated
  kTooLong,           // the data goes on past the declared size
  kTruncated,         // the data ends before the declared size
  kCrcMismatch,       // the data does not match its checksum
  kFolderNotAllowed,  // subfolder operation is off
  kCannotCreateFolder,
  kCannotWrite,       // the destination or the archive cannot be written
  kCannotReadSource,  // the file to be added cannot be read
  kNameTooLong,       // more than 65,535 bytes
  kBackslashInName,   // a file name holding '\', which Windows tools would split
  kNameNotUtf8,       // a name that would read back from a comparison archive as another
  kStopped,
};

// Returns the English text of a status, for log lines.
constexpr std::string_view ZipStatusText(ZipStatus status) {
  switch (status) {
    case ZipStatus::kOk: return "ok";
    case ZipStatus::kCannotOpen: return "cannot open the archive";
    case ZipStatus::kDamaged: return "damaged archive";
    case ZipStatus::kNotFound: return "no such entry";
    case ZipStatus::kFolderEntry: return "folder entry";
    case ZipStatus::kRefusedName: return "unsafe entry name refused";
    case ZipStatus::kEncrypted: return "encrypted entry";
    case ZipStatus::kUnsupportedMethod: return "unsupported compression method";
    case ZipStatus::kTooLong: return "entry longer than its declared size";
    case ZipStatus::kTruncated: return "entry shorter than its declared size";
    case ZipStatus::kCrcMismatch: return "CRC mismatch";
    case ZipStatus::kFolderNotAllowed: return "subfolder operation is off";
    case ZipStatus::kCannotCreateFolder: return "cannot create a folder";
    case ZipStatus::kCannotWrite: return "cannot write";
    case ZipStatus::kCannotReadSource: return "cannot read the source file";
    case ZipStatus::kNameTooLong: return "name longer than 65535 bytes";
    case ZipStatus::kBackslashInName:
      return "name holds a backslash, which Windows tools read as a folder separator";
    case ZipStatus::kNameNotUtf8:
      return "name is not UTF-8, and the archive would give it back as another name";
    case ZipStatus::kStopped: return "stopped";
  }
  return "";
}

}  // namespace kovalt
