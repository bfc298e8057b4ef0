// What the file system under a local folder means for the times and names it keeps. FAT
// (msdos and vfat, which statfs both report as MSDOS_SUPER_MAGIC) stores modification times
// in 2-second steps and names without regard to case; it holds no links, no permission bits
// and no '\' in names. exFAT keeps finer times but no case either, and Windows shares (CIFS,
// SMB2) as a rule find names without regard to case. Every other file system here keeps exact
// times and case, unless its folder shows otherwise (case_probe.h).
#pragma once

#include <cstdint>

namespace kovalt {

inline constexpr unsigned long kMsdosSuperMagic = 0x4d44;
inline constexpr unsigned long kExfatSuperMagic = 0x2011BAB0;
inline constexpr unsigned long kCifsSuperMagic = 0xFF534D42;
inline constexpr unsigned long kSmb2SuperMagic = 0xFE534D42;

struct FileSystemTraits {
  int time_precision = 0;
  bool case_sensitive = true;
  bool unix_attributes = true;  // links, permission bits and '\' in names
};

// Returns the traits of a file system by its statfs f_type.
FileSystemTraits TraitsOfFileSystem(unsigned long fs_type);

}  // namespace kovalt
