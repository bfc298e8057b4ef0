// What the file system under a local folder means for the times and names it keeps. FAT
// (msdos and vfat, which statfs both report as MSDOS_SUPER_MAGIC) stores modification times
// in 2-second steps and names without regard to case; it holds no links, no permission bits
// and no '\' in names. Every other file system here keeps exact times and case.
#pragma once

#include <cstdint>

namespace kovalt {

inline constexpr unsigned long kMsdosSuperMagic = 0x4d44;

struct FileSystemTraits {
  int time_precision = 0;
  bool case_sensitive = true;
  bool unix_attributes = true;  // links, permission bits and '\' in names
};

// Returns the traits of a file system by its statfs f_type.
FileSystemTraits TraitsOfFileSystem(unsigned long fs_type);

}  // namespace kovalt
