#include "core/archive/own_archives.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/archive/save_name.h"
#include "core/archive/backup_driver.h"
#include "core/log/log_file.h"
#include "core/log/log_path.h"
#include "core/param/sync_param.h"
#include "core/rows/gather.h"
#include "core/target/search_address.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

// The names left out are only shown up to this many; the rest are counted.
constexpr std::size_t kNamedInLog = 20;

// A path as it names its place: links resolved where they exist, no trailing separator.
std::string Normal(const std::string& path) {
  std::error_code ec;
  stdfs::path normal = stdfs::weakly_canonical(path, ec);
  if (ec) normal = stdfs::path(path).lexically_normal();
  std::string text = normal.string();
  while (text.size() > 1 && text.back() == kPathSeparator) text.pop_back();
  return text;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsLocalEntry(const CChkString& entry) {
  const int kind = entry.target_kind;
  return kind > 0 && IsFolderKind(kind);
}

// The folder where a comparison entry's backups start out (its date groups, location 0): the
// folder itself, or the one that holds a comparison archive.
std::string HomeOf(const CChkString& entry) {
  const std::string path(FolderOfSearchAddress(entry.address));
  return IsArchiveKind(entry.target_kind) ? FolderOf(path) : path;
}

ScanExclusion Exclusion(ScanExclusion::Form form, std::string head = {}, std::string tail = {}) {
  ScanExclusion exclusion;
  exclusion.form = form;
  exclusion.head = std::move(head);
  exclusion.tail = std::move(tail);
  return exclusion;
}

struct Place {
  std::string folder;  // absolute, normalised
  ScanExclusion exclusion;
};

void AddUnique(ScanExclusions& set, ScanExclusion exclusion) {
  for (const ScanExclusion& item : set.Items()) {
    if (item.folder == exclusion.folder && item.form == exclusion.form &&
        item.head == exclusion.head && item.tail == exclusion.tail) {
      return;
    }
  }
  set.Add(std::move(exclusion));
}

// The archive at path and its rotation files ("%s-sav%d", "%s-new%d": the stem without a
// trailing number, any number, the extension).
void AddArchive(std::vector<Place>& places, const std::string& path) {
  const std::string folder = Normal(FolderOf(path));
  const std::string name = path.substr(path.rfind(kPathSeparator) + 1);
  places.push_back({folder, Exclusion(ScanExclusion::Form::kExact, name)});
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  std::string stem = name.substr(0, dot);
  const std::string extension = name.substr(dot);
  std::size_t digits = 0;
  while (digits < stem.size() && stem[stem.size() - 1 - digits] >= '0' &&
         stem[stem.size() - 1 - digits] <= '9') {
    ++digits;
  }
  if (digits > 0 && stem.find_first_not_of('0', stem.size() - digits) != std::string::npos) {
    stem.resize(stem.size() - digits);
  }
  for (const std::string_view pattern : {kSavePattern, kNewPattern}) {
    // "%s-sav%d": the text between the two fields.
    const std::string between(pattern.substr(2, pattern.size() - 4));
    places.push_back(
        {folder, Exclusion(ScanExclusion::Form::kNumbered, stem + between, extension)});
  }
}

// The relative folder of folder inside root ("" for root itself, "/a/b" below it), or false
// when it lies outside.
bool Inside(const std::string& root, const std::string& folder, std::string& relative) {
  if (folder == root) {
    relative.clear();
    return true;
  }
  const std::string prefix = root == "/" ? root : root + kPathSeparator;
  if (!folder.starts_with(prefix)) return false;
  relative = kPathSeparator + folder.substr(prefix.size());
  return true;
}

}  // namespace

std::vector<ScanExclusions> OwnArchiveExclusions(const CSyncParam& param) {
  std::vector<ScanExclusions> result(param.folders.size());
  if (param.folders.empty()) return result;
  const CChkString& base = param.folders[0];

  // Every folder a backup archive can be in, whatever the location setting: beside each
  // comparison folder's files, in the base folder, in the fixed folder, and, for the log file
  // of a run that backed nothing up, its log folder.
  std::vector<std::string> archive_folders;
  std::vector<std::string> homes;
  for (std::size_t i = 1; i < param.folders.size(); ++i) {
    if (param.folders[i].target_kind <= 0) continue;
    homes.push_back(HomeOf(param.folders[i]));
    archive_folders.push_back(homes.back());
  }
  if (base.target_kind > 0) archive_folders.push_back(HomeOf(base));
  if (!param.fixed_archive_folder.empty()) {
    archive_folders.push_back(param.fixed_archive_folder);
  }
  if (!param.log_folder.empty()) archive_folders.push_back(param.log_folder.string());

  // In either format: an archive an earlier run wrote with the other one is a backup as well.
  std::vector<Place> places;
  for (const std::string& folder : archive_folders) {
    for (const int name_mode : {0, 1}) {
      for (const int format : {kBackupFormatZip, kBackupFormatLzh}) {
        AddArchive(places,
                   BackupDriver::ArchivePath(folder, base.address, param, name_mode, format));
      }
    }
  }
  // Location 2 writes the run's log files into the fixed folder too: named by the name rule
  // (digits and ".txt") or the fixed log name.
  if (param.archive_location_mode == 2 && !param.fixed_archive_folder.empty()) {
    const std::string fixed = Normal(param.fixed_archive_folder);
    places.push_back({fixed, Exclusion(ScanExclusion::Form::kNumbered, {}, ".txt")});
    if (IsPlainFileName(param.fixed_log_name)) {
      places.push_back({fixed, Exclusion(ScanExclusion::Form::kExact, param.fixed_log_name)});
    }
  }
  // Date groups are made beside the comparison folders' files; the base folder is left alone
  // where they are, or a group name there would be copied into a folder no scan sees.
  if (param.backup_method == 1) {
    for (const std::string& home : homes) {
      places.push_back({Normal(home), Exclusion(ScanExclusion::Form::kDateGroup)});
    }
    if (base.target_kind > 0) {
      places.push_back({Normal(HomeOf(base)), Exclusion(ScanExclusion::Form::kDateGroup)});
    }
  }

  for (std::size_t i = 0; i < param.folders.size(); ++i) {
    const CChkString& entry = param.folders[i];
    if (!IsLocalEntry(entry)) continue;
    const std::string root = Normal(std::string(FolderOfSearchAddress(entry.address)));
    for (const Place& place : places) {
      ScanExclusion exclusion = place.exclusion;
      if (Inside(root, place.folder, exclusion.folder)) AddUnique(result[i], exclusion);
    }
  }
  return result;
}

std::string OwnArchivesLeftOutLine(const std::vector<ScanExclusions>& exclusions,
                                   const CSyncParam& param) {
  std::string names;
  std::size_t count = 0;
  for (std::size_t i = 0; i < exclusions.size() && i < param.folders.size(); ++i) {
    for (const std::string& path : exclusions[i].LeftOut()) {
      if (count++ >= kNamedInLog) continue;
      if (!names.empty()) names += ", ";
      names += LogPath(param.folders[i].address, path);
    }
  }
  if (count == 0) return {};
  std::string line(kOwnArchivesLeftOutLog);
  line += names;
  if (count > kNamedInLog) line += " and " + std::to_string(count - kNamedInLog) + " more";
  return line;
}

}  // namespace kovalt
