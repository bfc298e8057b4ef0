#include "core/app/row_launch.h"

#include <system_error>

#include "core/archive/zip_reader.h"
#include "core/rows/gather.h"
#include "core/scan/scan_address.h"
#include "core/target/target_address.h"

namespace kovalt {
namespace {

std::string_view FileNameOf(std::string_view relative_path) {
  const std::size_t slash = relative_path.rfind('/');
  return slash == std::string_view::npos ? relative_path : relative_path.substr(slash + 1);
}

std::string JoinAddress(std::string_view address, std::string_view relative_path) {
  while (relative_path.starts_with('/')) relative_path.remove_prefix(1);
  // A run leaves its working copy of the list connected: "/data/*.*" names "/data".
  std::string path(FolderOfSearchAddress(address));
  if (!path.ends_with('/')) path += '/';
  path += relative_path;
  return path;
}

}  // namespace

std::string RowLaunchNotAvailableText(int kind) {
  if (IsLzhKind(kind)) return "LZH書庫内のファイルはまだ起動できません。";
  if (IsCabKind(kind)) return "CAB書庫内のファイルはまだ起動できません。";
  if (IsFtpKind(kind)) return "FTPサイトのファイルはまだ起動できません。";
  return "LAN接続設定のフォルダのファイルはまだ起動できません。";
}

RowLaunchFiles CollectRowFiles(const CResultRow& row, const std::vector<CChkString>& folders,
                               RowArchiveExtractor& extractor,
                               const std::filesystem::path& temp_folder) {
  RowLaunchFiles out;
  if (row.relative_path.empty() || folders.empty()) return out;

  struct Side {
    std::size_t folder;
    int kind;
    std::string subfolder;
  };
  std::vector<Side> sides = {{0, row.base_kind, "launch-base"}};
  const int comparison = row.folder_letter - 64;
  if ((row.action_code & kCodeMissing) == 0 && comparison >= 1 &&
      static_cast<std::size_t>(comparison) < folders.size()) {
    sides.push_back({static_cast<std::size_t>(comparison), row.comp_kind,
                     std::string("launch-") + row.folder_letter});
  }

  for (const Side& side : sides) {
    const std::string& address = folders[side.folder].address;
    if (address.empty()) break;
    const ArchiveFormat archive = ArchiveOfKind(side.kind);
    const AddressForm form = ParseAddress(address).form;
    if (archive != ArchiveFormat::kNone) {
      const std::filesystem::path folder = temp_folder / side.subfolder;
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      switch (extractor.Extract(archive, address, row.relative_path.String(), folder)) {
        case RowArchiveExtractor::Status::kDone: break;
        case RowArchiveExtractor::Status::kUnsupported:
          return {RowLaunchStatus::kNotAvailable, {}, std::move(out.temp_files), side.kind};
        case RowArchiveExtractor::Status::kFailed:
          return {RowLaunchStatus::kExtractFailed, {}, std::move(out.temp_files), 0};
      }
      const std::filesystem::path file = folder / FileNameOf(row.relative_path.String());
      out.temp_files.push_back(file);
      out.files.push_back(file.string());
    } else if (IsFtpKind(side.kind) || form == AddressForm::kLanProfile) {
      return {RowLaunchStatus::kNotAvailable, {}, std::move(out.temp_files),
              IsFtpKind(side.kind) ? kKindFtp : kKindShare};
    } else if (IsShareKind(side.kind) && form == AddressForm::kShare) {
      // Shares are not mounted: the desktop and most tools reach them by their smb URL.
      out.files.push_back("smb:" + JoinAddress(address, row.relative_path.String()));
    } else {
      out.files.push_back(JoinAddress(address, row.relative_path.String()));
    }
  }
  out.status = out.files.empty() ? RowLaunchStatus::kNothing : RowLaunchStatus::kReady;
  return out;
}

RowArchiveExtractor::Status ZipRowExtractor::Extract(ArchiveFormat format,
                                                     const std::string& archive_path,
                                                     std::string_view relative_path,
                                                     const std::filesystem::path& folder) {
  if (format != ArchiveFormat::kZip) return Status::kUnsupported;
  CZipReader reader;
  if (!reader.Open(archive_path)) return Status::kFailed;
  const std::string destination = folder.string() + "/";
  return reader.ExtractAs(relative_path, destination, FileNameOf(relative_path), nullptr) == 1
             ? Status::kDone
             : Status::kFailed;
}

}  // namespace kovalt
