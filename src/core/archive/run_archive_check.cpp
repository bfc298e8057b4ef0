#include "core/archive/run_archive_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/base/archive_lock.h"
#include "core/archive/backup_driver.h"
#include "core/archive/zip_folder_find.h"
#include "core/backends/lzh/lzh_reader.h"
#include "core/log/log_settings.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "core/rows/gather.h"
#include "core/target/search_address.h"

namespace kovalt {
namespace {

std::string Filled(std::string_view format, std::string_view path) {
  std::string text(format);
  text.replace(text.find("%s"), 2, path);
  return text;
}

bool Refuse(CSyncParam& param, std::string_view format, std::string_view path) {
  const std::string text = Filled(format, path);
  LogLine(param.log_text, text);
  if (param.front_end) {
    param.front_end->Ask(text, "", QuestionButtons::kOk, QuestionIcon::kExclamation);
  }
  return false;
}

// True when path holds a ZIP archive whose directory can be read whole (an empty archive
// too). missing tells whether nothing is there.
bool ReadableZip(const std::string& path, bool& missing) {
  int error = 0;
  const bool readable = ReadZipListing(path, error) != nullptr;
  missing = !readable && error == ENOENT;
  return readable;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// True when path holds an LZH archive that can be read whole (an empty file too) or nothing.
bool ReadableLzhOrMissing(const std::string& path) {
  LzhReader reader;
  if (reader.Open(path).Ok()) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The refusal of a comparison archive of kind kind that is a symbolic link: the rewritten
// archive would take the link's place.
std::string_view LinkRefusal(int kind) {
  if (IsCabKind(kind)) return kCabinetIsLinkFormat;
  if (IsLzhKind(kind)) return kLzhArchiveIsLinkFormat;
  return kArchiveIsLinkFormat;
}

// True when a backup archive of format may be written at path: nothing is there, or an
// archive of that format, or something that is neither a folder nor a regular file (the
// writer refuses such a place by itself). A folder there could never be replaced by the
// archive.
bool BackupPlaceUsable(const std::string& path, int format) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) return false;
  if (!S_ISREG(st.st_mode)) return true;
  // Read under the shared lock: an add of another run in progress is waited for, not taken
  // for damage.
  ArchiveLock lock;
  if (lock.Lock(path, ArchiveLock::Mode::kShared) == ENOENT) return true;
  const std::string locked = lock.IsLocked() ? lock.FdPath() : path;
  if (format == kBackupFormatLzh) return ReadableLzhOrMissing(locked);
  bool missing = false;
  return ReadableZip(locked, missing) || missing;
}

// True when files can be made in folder, or it is not there yet (the run makes it).
bool FolderWritableOrAbsent(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISDIR(st.st_mode) &&
         ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

bool CheckRunArchives(CSyncParam& param) {
  for (std::size_t i = 0; i < param.folders.size(); ++i) {
    const CChkString& entry = param.folders[i];
    if (entry.target_kind <= 0 || !IsArchiveKind(entry.target_kind)) continue;
    const std::string path(FolderOfSearchAddress(entry.address));
    struct stat st {};
    if (i > 0 && param.execute != 0 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      return Refuse(param, LinkRefusal(entry.target_kind), path);
    }
    if (!IsZipKind(entry.target_kind)) continue;
    bool missing = false;
    if (ReadableZip(path, missing)) continue;
    if (!missing) return Refuse(param, kArchiveUnreadableFormat, path);
    if (i == 0) return Refuse(param, kBaseArchiveMissingFormat, path);
  }
  if (param.execute == 0 || param.compressed_backup == 0 || param.folders.empty()) {
    return true;
  }
  const std::string& base = param.folders[0].address;
  const auto check = [&](const std::string& folder_of_file) {
    const std::string folder = BackupDriver::ArchiveFolder(folder_of_file, param);
    const std::string path = BackupDriver::ArchivePath(folder, base, param,
                                                       param.archive_name_mode,
                                                       param.archive_format);
    // A folder that is there but cannot take the archive would let every overwrite go ahead
    // with its backup lost at the end.
    if (!FolderWritableOrAbsent(FolderOf(path))) {
      return Refuse(param, kBackupFolderNotWritableFormat, FolderOf(path));
    }
    return BackupPlaceUsable(path, param.archive_format) ||
           Refuse(param,
                  param.archive_format == kBackupFormatLzh ? kBackupLzhArchiveUnreadableFormat
                                                           : kBackupArchiveUnreadableFormat,
                  path);
  };
  for (std::size_t i = 1; i < param.folders.size(); ++i) {
    const CChkString& entry = param.folders[i];
    const int kind = entry.target_kind;
    // Folders whose files are never backed up: FTP sites and cabinets.
    if (kind <= 0 || IsFtpKind(kind) || IsCabKind(kind)) continue;
    const std::string path(FolderOfSearchAddress(entry.address));
    if (!check(IsArchiveKind(kind) ? FolderOf(path) : path)) return false;
  }
  if (LogToArchive(param.log_settings) && !param.log_folder.empty()) {
    const bool fixed = param.archive_location_mode == 2 && !param.fixed_archive_folder.empty();
    if (!check(fixed ? param.fixed_archive_folder : param.log_folder.string())) return false;
  }
  return true;
}

}  // namespace kovalt
