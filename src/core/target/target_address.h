// The address of a folder entry, taken apart: which form it has and what it names. Every form
// a folder entry may hold:
//
//   /data/set, file:///data/set        local folder (kLocal)
//   /data/set.zip                       local archive file, by the extension rule (kLocal)
//   //server/share/dir                  share path (kShare); \\server\share\dir and
//                                       smb://server/share/dir are written this way
//   LAN://<name>                        LAN profile (kLanProfile)
//   ftp://user:password@host:port/dir   FTP site (kFtp); ftps:// for implicit FTPS
//   ftp://<name>, ftps://<name>         FTP site profile (kFtpProfile)
//
// The prefixes are compared with letter case, as the connection step compares them: FTP://
// is not an FTP address. smb:// is a URL scheme and taken in any case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/target/target_kind.h"

namespace kovalt {

inline constexpr std::string_view kFtpPrefix = "ftp://";
inline constexpr std::string_view kFtpsPrefix = "ftps://";
inline constexpr std::string_view kLanPrefix = "LAN://";
inline constexpr std::string_view kSmbPrefix = "smb://";
inline constexpr std::string_view kFileUrlPrefix = "file://";
inline constexpr std::string_view kSharePrefix = "//";

inline constexpr int kFtpDefaultPort = 21;
inline constexpr int kFtpsDefaultPort = 990;

enum class AddressForm : std::uint8_t {
  kEmpty,
  kLocal,       // an absolute path, or a relative one (relative set)
  kShare,
  kLanProfile,
  kFtp,
  kFtpProfile,
  kUnknown,     // "<scheme>://..." of a scheme this program does not reach (http://, FTP://)
};

// What is wrong with an address of a known form.
enum class AddressProblem : std::uint8_t {
  kNone,
  kUnclosedProfile,  // "<" without ">" (message 178)
  kNoHost,           // an FTP address without a server
  kBadPort,          // a port that is not a number from 1 to 65535
  kNoShare,          // a share path without a server or share name
};

struct TargetAddress {
  AddressForm form = AddressForm::kEmpty;
  AddressProblem problem = AddressProblem::kNone;
  // The archive format a local path or share path names by its extension; kNone otherwise.
  ArchiveFormat archive = ArchiveFormat::kNone;
  bool relative = false;  // a local path that does not start at the root
  bool secure = false;    // ftps://

  std::string text;  // the address as given
  // kLocal: the path as the file system takes it (without "file://"); kShare: the share path
  // in its one form "//server/share/dir" (a trailing '/' kept); kFtp: the directory, from the
  // first '/' after the server ("" when none); kFtpProfile: the text after the profile name.
  std::string path;
  std::string server;    // kShare, kFtp (an IPv6 address without its brackets)
  std::string share;     // kShare
  std::string user;      // kFtp, percent-decoded
  std::string password;  // kFtp, percent-decoded
  int port = 0;          // kFtp: as given, else the scheme's default
  std::string profile;   // kFtpProfile, kLanProfile: "<name>" with its brackets

  // Where the password field lies in text, for hiding it in logs; password_at is 0 when the
  // address has none.
  std::size_t password_at = 0;
  std::size_t password_size = 0;

  // The kind of target the address names, as far as its text tells.
  TargetKind Kind() const;
};

// Takes an address apart. Never fails: an address that fits no form is kUnknown, a relative
// local path is kLocal with relative set, and a flaw of a known form is in problem.
TargetAddress ParseAddress(std::string_view text);

// Returns the archive format the extension rule gives a path: the text after its last '.'
// matched against "lzh", "cab" and "zip" ("c" matches "cab").
ArchiveFormat ArchiveFormatOfPath(std::string_view path);

// Returns the address with the password of an FTP address replaced by "****", for log lines.
std::string AddressWithoutPassword(std::string_view text);

}  // namespace kovalt
