// The drive check of a connected folder: what kind of drive holds an address. Stands in for
// the drive types of the original platform through statfs and the removable-media mount roots.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt {

enum class DriveType {
  kNotFound,  // no such drive: an absent removable medium, or nothing to ask
  kFixed,     // any other file system
  kCdRom,     // iso9660 or UDF: an optical disc, or an image of one
};

// Returns the drive type a file system magic number (statfs f_type) stands for.
DriveType DriveTypeOfFileSystem(unsigned long fs_type);

// Returns the removable-media mount root ("/media", "/run/media" or "/mnt") the absolute path
// lies below, or nothing. The root itself is not below it.
std::optional<std::string_view> RemovableMountRoot(std::string_view path);

// True when one of mount_points lies strictly below root and at or above path: the medium
// the path names is mounted.
bool MountedBelowRoot(std::string_view root, std::string_view path,
                      const std::vector<std::string>& mount_points);

// Returns the drive type of the folder at path (absolute; it need not exist yet). Links in
// the part that exists are resolved first. A path below a removable-media mount root with no
// mount point between the root and it is kNotFound: its medium is not mounted, and writing
// there would fill the system disk instead.
DriveType ClassifyDrive(std::string_view path);

}  // namespace kovalt
