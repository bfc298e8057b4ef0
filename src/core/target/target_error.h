// The failure of one operation on a folder target, as the back end reported it: its own code
// and text (an errno, an archive status, an FTP reply, an SMB status), the path it concerns,
// and a kind that callers act on without knowing the back end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kovalt {

enum class TargetErrorKind : std::uint8_t {
  kNotFound,       // no entry of that name (or its folder is missing)
  kExists,         // something is in the way
  kNotAFolder,     // a file where a folder was wanted
  kIsAFolder,      // a folder where a file was wanted
  kIsALink,        // a symbolic link where a file or folder was wanted; it is never followed
  kNotEmpty,       // a folder to remove still holds entries
  kReadOnly,       // a read-only file is never replaced
  kNoPermission,
  kNoSpace,
  kBadPath,        // a relative path that is empty where it may not be, or holds "..", "." or NUL
  kUnsupported,    // the back end cannot do this (its traits say so)
  kNoBackEnd,      // no back end for this kind of target is built
  kDamaged,        // data that cannot be read as what it claims to be
  kConnection,     // the connection to a remote place failed or was lost
  kStopped,        // the run was stopped
  kIo,             // any other failure
};

struct TargetError {
  TargetErrorKind kind = TargetErrorKind::kIo;
  std::string source;  // whose code this is: "errno", "zip", "ftp", "smb", "target", ...
  int code = 0;
  std::string text;    // the back end's own text for the code
  std::string path;    // the relative path (or address) the failure concerns

  // Returns "path: text (source code)", the form of log lines.
  std::string Describe() const;
};

// The source of errors that are the target layer's own (refusals, bad paths).
inline constexpr std::string_view kTargetErrorSource = "target";
inline constexpr std::string_view kErrnoErrorSource = "errno";

// Returns the error of a failed system call: kind from the errno value, the system's text.
TargetError ErrnoError(int error, std::string_view path);

// Returns an error of the target layer itself.
TargetError TargetLayerError(TargetErrorKind kind, std::string_view text, std::string_view path);

// Returns the kind an errno value stands for.
TargetErrorKind KindOfErrno(int error);

}  // namespace kovalt
