/*
 * Creates the folder one path component at a time, leaving existing folders as they are, then
 * checks that the full path really is a folder.
 */
#include "platform/fs/make_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace kovalt::fs {

bool MakeFolders(const std::filesystem::path& path, std::error_code& ec, mode_t mode) {
  ec.clear();
  std::filesystem::path partial;
  for (const std::filesystem::path& part : path.lexically_normal()) {
    if (part.empty()) continue;  // the empty name after a trailing separator
    partial /= part;
    // EEXIST also passes when a file already holds the last name; the stat below turns that case
    // into not_a_directory.
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
      ec.assign(errno, std::generic_category());
      return false;
    }
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    ec.assign(errno, std::generic_category());
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return true;
}

}  // namespace kovalt::fs
