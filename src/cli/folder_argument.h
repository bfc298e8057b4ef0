// Folder addresses typed on the command line, made into the absolute addresses a sync set
// keeps (a run refuses relative ones: they would name whatever the working directory is).
#pragma once

#include <string>
#include <string_view>

namespace kovalt::cli {

struct FolderArgument {
  std::string address;  // empty when the argument cannot be used
  std::string error;
};

// Returns the address for a typed folder: a local path made absolute against the working
// directory, with "." and ".." resolved and no trailing separator (except the root); FTP,
// LAN:// and share addresses as typed. An empty or blank (white space only) argument gives an
// error.
FolderArgument MakeFolderAddress(std::string_view typed);

}  // namespace kovalt::cli
