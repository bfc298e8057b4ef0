// One entry of a sync set's folder list.
#pragma once

#include <cstdint>
#include <string>

namespace kovalt {

struct CChkString {
  bool check = true;             // the folder takes part in runs
  std::int32_t target_kind = 0;  // set by a run's connection step; never stored
  std::string address;           // local path, share, LAN://, ftp://, ftps:// or archive file

  bool operator==(const CChkString&) const = default;
};

// Returns the folder letter of comparison folder i ('A' for entry 1).
constexpr char FolderLetter(int index) { return static_cast<char>(64 + index); }

}  // namespace kovalt
