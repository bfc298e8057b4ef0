#include "core/remote/drive_check.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <string>

namespace kovalt {
namespace {

constexpr unsigned long kIso9660Magic = 0x9660;
constexpr unsigned long kUdfMagic = 0x15013346;

// Returns the longest leading part of path that exists (at least "/"), and its status.
std::string DeepestExisting(std::string path, struct stat& st) {
  while (true) {
    if (::stat(path.c_str(), &st) == 0) return path;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") {
      path = "/";
      if (::stat(path.c_str(), &st) == 0) return path;
      return {};
    }
    path.resize(slash == 0 ? 1 : slash);
  }
}

}  // namespace

DriveType DriveTypeOfFileSystem(unsigned long fs_type) {
  return fs_type == kIso9660Magic || fs_type == kUdfMagic ? DriveType::kCdRom
                                                           : DriveType::kFixed;
}

std::optional<std::string_view> RemovableMountRoot(std::string_view path) {
  // A root counts only when a separator follows it: "/mntx" is not below "/mnt".
  for (std::string_view root : {"/run/media", "/media", "/mnt"}) {
    if (path.size() > root.size() + 1 && path.starts_with(root) && path[root.size()] == '/') {
      return root;
    }
  }
  return std::nullopt;
}

DriveType ClassifyDrive(std::string_view path) {
  struct stat st {};
  const std::string existing = DeepestExisting(std::string(path), st);
  if (existing.empty()) return DriveType::kNotFound;
  if (const auto root = RemovableMountRoot(path)) {
    // A mounted medium is a file system of its own below the root; anything on the root's
    // own device is a stale or never-mounted mount point.
    struct stat root_st {};
    if (::stat(std::string(*root).c_str(), &root_st) != 0) return DriveType::kNotFound;
    if (st.st_dev == root_st.st_dev) return DriveType::kNotFound;
  }
  struct statfs fs {};
  if (::statfs(existing.c_str(), &fs) != 0) return DriveType::kNotFound;
  return DriveTypeOfFileSystem(static_cast<unsigned long>(fs.f_type));
}

}  // namespace kovalt
