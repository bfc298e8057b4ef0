/*
 * Finds the paths a launch opens for one result row, and for sides that are archive targets it
 * first extracts the row's file into a temporary folder. CollectRowFiles walks the base side and,
 * when the row has one, its comparison side. For each side it builds a path or smb URL from the
 * folder address, hands archive sides to a RowArchiveExtractor, or stops with a status for FTP
 * sites and LAN profiles. ArchiveRowExtractor opens a ZIP, LZH or CAB reader for a single call. It
 * writes LZH and CAB entries through WriteExtracted, which removes a file that was only partly
 * written.
 */
#include "core/app/row_launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <system_error>

#include "core/archive/zip_reader.h"
#include "core/backends/cab/cab_reader.h"
#include "core/backends/lzh/lzh_name.h"
#include "core/backends/lzh/lzh_reader.h"
#include "core/rows/gather.h"
#include "core/scan/scan_address.h"
#include "core/target/target_address.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

// Takes the part after the last slash: "sub/a.txt" gives "a.txt", a name without a slash comes
// back whole, and "sub/" gives an empty name, which Extract refuses.
std::string_view FileNameOf(std::string_view relative_path) {
  const std::size_t slash = relative_path.rfind('/');
  return slash == std::string_view::npos ? relative_path : relative_path.substr(slash + 1);
}

// Writes a file through write_data into a new file at path, with the modification time given
// (seconds since 1970, 0 unknown). A failed write leaves no file.
RowArchiveExtractor::Status WriteExtracted(const std::filesystem::path& path, std::int64_t time,
                                           const std::function<bool(int fd)>& write_data) {
  // O_NOFOLLOW makes open fail when a symbolic link stands at the path, so nothing is written
  // through a link. O_TRUNC overwrites an earlier extraction of the same name, and 0600 leaves the
  // copy to its owner.
  fs::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                         0600));
  if (!fd) return RowArchiveExtractor::Status::kFailed;
  bool written = write_data(fd.Get());
  if (written && time != 0) {
    // The first timespec is the access time, which UTIME_OMIT leaves as it is; the second sets the
    // modification time in whole seconds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time), 0}};
    ::futimens(fd.Get(), times);  // a launch works without the time
  }
  // The result of close is checked too, since a write error can first show when the descriptor is
  // closed; either failure removes the file.
  written = fd.Close() == 0 && written;
  if (!written) ::unlink(path.c_str());
  return written ? RowArchiveExtractor::Status::kDone : RowArchiveExtractor::Status::kFailed;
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

// Any kind that IsFtpKind does not accept gets the LAN profile text, which matches the kKindShare
// that CollectRowFiles reports for LAN profiles.
std::string RowLaunchNotAvailableText(int kind) {
  if (IsFtpKind(kind)) return "FTPサイトのファイルはまだ起動できません。";
  return "LAN接続設定のフォルダのファイルはまだ起動できません。";
}

RowLaunchFiles CollectRowFiles(const CResultRow& row, const std::vector<CChkString>& folders,
                               RowArchiveExtractor& extractor,
                               const std::filesystem::path& temp_folder) {
  RowLaunchFiles out;
  // An empty relative path or folder list returns kNothing with no files, so nothing is launched
  // and no message is due.
  if (row.relative_path.empty() || folders.empty()) return out;

  struct Side {
    std::size_t folder;
    int kind;
    std::string subfolder;
  };
  std::vector<Side> sides = {{0, row.base_kind, "launch-base"}};
  // The letter is an ASCII capital: 'A' (65) gives 1 and 'B' gives 2, the index into folders after
  // the base entry 0. An index of 0 or one not below folders.size() leaves the comparison side
  // out.
  const int comparison = row.folder_letter - 64;
  if ((row.action_code & kCodeMissing) == 0 && comparison >= 1 &&
      static_cast<std::size_t>(comparison) < folders.size()) {
    sides.push_back({static_cast<std::size_t>(comparison), row.comp_kind,
                     std::string("launch-") + row.folder_letter});
  }

  // Sides run base first, so files keeps that order. An empty address stops the walk; with an
  // empty base address nothing is collected and the status ends as kNothing.
  for (const Side& side : sides) {
    const std::string& address = folders[side.folder].address;
    if (address.empty()) break;
    const ArchiveFormat archive = ArchiveOfKind(side.kind);
    const AddressForm form = ParseAddress(address).form;
    // The archive kind is tested before the address form, so an archive side is extracted whatever
    // form its address parses to.
    if (archive != ArchiveFormat::kNone) {
      // Each side extracts into its own subfolder named in its Side entry; an error while creating
      // it is not reported here.
      const std::filesystem::path folder = temp_folder / side.subfolder;
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      switch (extractor.Extract(archive, address, row.relative_path.String(), folder)) {
        case RowArchiveExtractor::Status::kDone: break;
        case RowArchiveExtractor::Status::kFailed:
          // Files already extracted for the base side still travel back in temp_files so the
          // caller can delete them, while the files list comes back empty.
          return {RowLaunchStatus::kExtractFailed, {}, std::move(out.temp_files), 0};
      }
      // The path is built from the file name alone because Extract writes the entry under that
      // name.
      const std::filesystem::path file = folder / FileNameOf(row.relative_path.String());
      out.temp_files.push_back(file);
      out.files.push_back(file.string());
    } else if (IsFtpKind(side.kind) || form == AddressForm::kLanProfile) {
      // A LAN profile address is reported as kKindShare, whatever the side's kind.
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

RowArchiveExtractor::Status ArchiveRowExtractor::Extract(ArchiveFormat format,
                                                         const std::string& archive_path,
                                                         std::string_view relative_path,
                                                         const std::filesystem::path& folder) {
  const std::string_view name = FileNameOf(relative_path);
  // Names that would not make a file inside folder are refused before any archive is opened: an
  // empty name, "." and "..", and any name holding a NUL byte.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) {
    return Status::kFailed;
  }
  switch (format) {
    case ArchiveFormat::kZip: {
      CZipReader reader;
      if (!reader.Open(archive_path)) return Status::kFailed;
      const std::string destination = folder.string() + "/";
      // Only a return of 1 from ExtractAs counts as success.
      return reader.ExtractAs(relative_path, destination, name, nullptr) == 1 ? Status::kDone
                                                                             : Status::kFailed;
    }
    case ArchiveFormat::kLzh: {
      LzhReader reader;
      // A damaged archive still lists the entries before the damage: they may be read.
      (void)reader.Open(archive_path);
      const LzhEntry* entry = reader.Find(relative_path);
      // A missing entry, or one whose stored name IsSafeLzhName refuses, ends the extraction
      // before any file is made.
      if (entry == nullptr || !IsSafeLzhName(entry->name)) return Status::kFailed;
      return WriteExtracted(folder / std::string(name), entry->time, [&](int fd) {
        return reader.ExtractToFd(*entry, fd).Ok();
      });
    }
    case ArchiveFormat::kCab: {
      CabSetReader reader;
      if (reader.Open(archive_path) != CabStatus::kOk) return Status::kFailed;
      const std::optional<std::size_t> index = reader.Find(relative_path);
      // The CAB reader's own safe flag on the entry plays the part of IsSafeLzhName here.
      if (!index || !reader.Entries()[*index].safe) return Status::kFailed;
      return WriteExtracted(folder / std::string(name), reader.Entries()[*index].time, [&](int fd) {
        return reader.ExtractToFd(*index, fd) == CabStatus::kOk;
      });
    }
    // kNone has no reader and falls through to kFailed.
    case ArchiveFormat::kNone: break;
  }
  return Status::kFailed;
}

}  // namespace kovalt
