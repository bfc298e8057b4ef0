#include "core/target/folder_find.h"

#include "core/archive/zip_folder_find.h"
#include "core/rows/gather.h"
#include "core/scan/empty_folder_find.h"
#include "core/scan/local_folder_find.h"

namespace kovalt {

std::unique_ptr<CFolderFind> MakeFolderFind(std::uint16_t kind) {
  if (IsLocalFolderKind(kind)) return std::make_unique<LocalFolderFind>(kind);
  if (IsZipKind(kind)) return std::make_unique<ZipFolderFind>();
  return std::make_unique<EmptyFolderFind>(kind);
}

}  // namespace kovalt
