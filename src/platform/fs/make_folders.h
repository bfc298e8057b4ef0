// Creation of a folder together with its missing parents.
#pragma once

#include <filesystem>
#include <system_error>
#include <sys/types.h>

namespace kovalt::fs {

// Creates path and every missing folder above it, each new one with mode less the umask
// (0700 by default, as the XDG base directory rules ask for per-user folders); existing folders
// are left as they are. Returns false and sets ec when a folder cannot be made or something
// other than a folder is in the way.
bool MakeFolders(const std::filesystem::path& path, std::error_code& ec, mode_t mode = 0700);

}  // namespace kovalt::fs
