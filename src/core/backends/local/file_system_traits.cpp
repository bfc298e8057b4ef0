#include "core/backends/local/file_system_traits.h"

namespace kovalt {

FileSystemTraits TraitsOfFileSystem(unsigned long fs_type) {
  if (fs_type == kMsdosSuperMagic) return {2, false, false};
  return {};
}

}  // namespace kovalt
