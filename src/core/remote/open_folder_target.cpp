#include "core/remote/open_folder_target.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/backends/cab/cab_target.h"
#include "core/backends/local/local_target.h"
#include "core/backends/lzh/lzh_target.h"
#include "core/backends/refusing/refusing_target.h"
#include "core/backends/zip/zip_target.h"
#include "core/param/run_roots.h"
#include "core/remote/connect_messages.h"

namespace kovalt {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The refusing back end for a kind of target not built yet; it names the address, without
// the password an FTP address may hold, since what it says is shown and logged.
std::unique_ptr<FolderTarget> Refusing(const TargetAddress& address, TargetKind kind) {
  std::string shown = AddressWithoutPassword(address.text);
  std::string refusal = FilledMessage(kNoBackEndFormat, shown);
  return std::make_unique<RefusingTarget>(std::move(shown), kind, std::move(refusal));
}

TargetResult<std::unique_ptr<FolderTarget>> OpenLocalFolder(const TargetAddress& address,
                                                            const TargetOpenOptions& options) {
  const LocalTargetOptions local{options.fsync, options.make_missing_root, 0777};
  if (options.roots && options.roots->Has(options.root_index)) {
    return std::unique_ptr<FolderTarget>(
        std::make_unique<LocalTarget>(options.roots, options.root_index, local));
  }
  TargetResult<std::unique_ptr<LocalTarget>> target = LocalTarget::Open(address.path, local);
  if (!target) return std::move(target).Error();
  return std::unique_ptr<FolderTarget>(std::move(*target));
}

}  // namespace

TargetResult<std::unique_ptr<FolderTarget>> OpenFolderTarget(const TargetAddress& address,
                                                             const TargetOpenOptions& options) {
  const TargetKind kind = address.Kind();
  switch (address.form) {
    case AddressForm::kFtp:
    case AddressForm::kFtpProfile:
    case AddressForm::kShare:
    case AddressForm::kLanProfile:
      // Not reachable in this build. Read as local paths they would be created on the local
      // disk.
      return Refusing(address, kind);
    case AddressForm::kEmpty:
    case AddressForm::kUnknown:
      return TargetLayerError(TargetErrorKind::kBadPath, kBadTargetMessage, address.text);
    case AddressForm::kLocal:
      break;
  }
  // An empty or relative folder would name the working directory of the process, whatever
  // that is: never a place to write to.
  if (address.relative) {
    return TargetLayerError(TargetErrorKind::kBadPath, kBadTargetMessage, address.text);
  }
  const ArchiveFormat archive =
      IsDirectory(address.path) ? ArchiveFormat::kNone : address.archive;
  switch (archive) {
    case ArchiveFormat::kNone:
      return OpenLocalFolder(address, options);
    case ArchiveFormat::kZip:
      return std::unique_ptr<FolderTarget>(
          std::make_unique<ZipTarget>(address.path, ZipTargetOptions{options.archive_save_count}));
    case ArchiveFormat::kCab: {
      CabTargetOptions cab;
      cab.save_count = options.archive_save_count;
      cab.size_limit =
          static_cast<std::uint64_t>(std::max<std::int64_t>(options.cab_size_limit, 0));
      return std::unique_ptr<FolderTarget>(std::make_unique<CabTarget>(address.path, cab));
    }
    case ArchiveFormat::kLzh:
      return std::unique_ptr<FolderTarget>(std::make_unique<LzhTarget>(address.path));
  }
  return TargetLayerError(TargetErrorKind::kBadPath, kBadTargetMessage, address.text);
}

}  // namespace kovalt
