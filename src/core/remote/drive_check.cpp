#include "core/remote/drive_check.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace kovalt {
namespace {

constexpr unsigned long kIso9660Magic = 0x9660;
constexpr unsigned long kUdfMagic = 0x15013346;

// Returns the longest leading part of path that exists (at least "/"), and its status; empty
// when none does.
std::string DeepestExisting(std::string path, struct stat& st) {
  while (!path.empty()) {
    if (::stat(path.c_str(), &st) == 0) return path;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) break;
    path.resize(slash != 0 ? slash : (path.size() > 1 ? 1 : 0));  // "/x" goes on to "/"
  }
  return {};
}

// Undoes the octal escapes (\040 for a space) of a mountinfo path field.
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const std::string_view digits = field.substr(i + 1, 3);
    if (field[i] == '\\' && digits.size() == 3 &&
        digits.find_first_not_of("01234567") == std::string_view::npos) {
      out += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                               (digits[2] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Returns the mount points of this process's view, or nothing when they cannot be read.
std::optional<std::vector<std::string>> ReadMountPoints() {
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return std::nullopt;
  std::vector<std::string> points;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point;
    if (fields >> id >> parent >> device >> root >> mount_point) {
      points.push_back(Unescape(mount_point));
    }
  }
  return points;
}

// Returns the real path of the existing part of path (a prefix of it) followed by the part
// that is missing.
std::string ResolvedPath(std::string_view path, const std::string& existing) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(existing.c_str(), nullptr),
                                                     &std::free);
  std::string resolved = real ? std::string(real.get()) : existing;
  std::string_view rest = path.substr(existing.size());
  if (!rest.empty()) {
    if (resolved.ends_with('/') && rest.starts_with('/')) rest.remove_prefix(1);
    if (!resolved.ends_with('/') && !rest.starts_with('/')) resolved += '/';
    resolved += rest;
  }
  return resolved;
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

bool MountedBelowRoot(std::string_view root, std::string_view path,
                      const std::vector<std::string>& mount_points) {
  for (const std::string& point : mount_points) {
    const bool below_root = point.size() > root.size() + 1 && point.starts_with(root) &&
                            point[root.size()] == '/';
    const bool holds_path =
        path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
    if (below_root && holds_path) return true;
  }
  return false;
}

DriveType ClassifyDrive(std::string_view path) {
  struct stat st {};
  const std::string existing = DeepestExisting(std::string(path), st);
  if (existing.empty()) return DriveType::kNotFound;
  const std::string resolved = ResolvedPath(path, existing);
  if (const auto root = RemovableMountRoot(resolved)) {
    if (const auto mount_points = ReadMountPoints()) {
      if (!MountedBelowRoot(*root, resolved, *mount_points)) return DriveType::kNotFound;
    } else {
      // Without the mount table: a mounted medium is a file system of its own.
      struct stat root_st {};
      if (::stat(std::string(*root).c_str(), &root_st) != 0) return DriveType::kNotFound;
      if (st.st_dev == root_st.st_dev) return DriveType::kNotFound;
    }
  }
  struct statfs fs {};
  if (::statfs(existing.c_str(), &fs) != 0) return DriveType::kNotFound;
  return DriveTypeOfFileSystem(static_cast<unsigned long>(fs.f_type));
}

}  // namespace kovalt
