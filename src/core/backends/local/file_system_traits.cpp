/*
 * Maps a statfs f_type to traits given as precision, case sensitivity and Unix attributes, in that
 * order; unknown types take the struct's defaults.
 */
#include "core/backends/local/file_system_traits.h"

namespace kovalt {

FileSystemTraits TraitsOfFileSystem(unsigned long fs_type) {
  switch (fs_type) {
    case kMsdosSuperMagic: return {2, false, false};
    case kExfatSuperMagic: return {0, false, false};
    case kCifsSuperMagic:
    case kSmb2SuperMagic: return {0, false, true};
    default: return {};
  }
}

}  // namespace kovalt
