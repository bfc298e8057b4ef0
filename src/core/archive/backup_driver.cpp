#include "core/archive/backup_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/archive/backup_messages.h"
#include "core/archive/backup_names.h"
#include "core/archive/whole_file_copy.h"
#include "core/archive/zip_targets.h"
#include "core/backends/lzh/lzh_reader.h"
#include "core/log/log_path.h"
#include "core/log/log_settings.h"
#include "core/param/run_log.h"
#include "core/param/run_roots.h"
#include "core/param/sync_param.h"
#include "core/target/search_address.h"
#include "platform/fs/open_beneath.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/user_folders.h"

namespace kovalt {
namespace {

constexpr int kMaxNumberedNames = 100;

// Returns the folder that holds the file or archive at path.
std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string_view::npos) return ".";
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

// True when name ends with extension (".zip"), whatever the case of its letters.
bool EndsWithExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  const std::string_view tail = name.substr(name.size() - extension.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if ((tail[i] | 0x20) != extension[i]) return false;
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal()) {
    return true;
  }
  struct stat x {};
  struct stat y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

// True when path is an archive target of the run: a backup written there would mix the
// user's archive with old versions of its own files.
bool IsArchiveTarget(const std::string& path, const CSyncParam& param) {
  for (const CChkString& folder : param.folders) {
    if (IsArchiveKind(folder.target_kind) &&
        SameFile(std::string(FolderOfSearchAddress(folder.address)), path)) {
      return true;
    }
  }
  return false;
}

// True for the comparison archives whose files are staged through the temporary folder before
// they are saved: ZIP and LZH archives.
bool IsStagedKind(int kind) { return IsZipKind(kind) || IsLzhKind(kind); }

// Files staged for one backup, removed when it is done.
class StagedFiles {
 public:
  StagedFiles() = default;
  ~StagedFiles() {
    for (const std::string& path : paths_) ::unlink(path.c_str());
  }
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  void Add(std::string path) { paths_.push_back(std::move(path)); }

 private:
  std::vector<std::string> paths_;
};

// Clears the read-only state of a staged file (the owner's write bit).
void MakeWritable(const std::string& path, const struct stat& st) {
  if ((st.st_mode & S_IWUSR) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

// Returns the target kind of the comparison folder. Callers count the folder either from 0
// (entry number - 1) or by its entry number, so the folder is found by its address; the
// index decides only when no address matches.
int ComparisonKind(const CSyncParam& param, int comparison_index,
                   std::string_view comparison_folder) {
  const std::string_view wanted = FolderOfSearchAddress(comparison_folder);
  for (std::size_t i = 1; i < param.folders.size(); ++i) {
    if (FolderOfSearchAddress(param.folders[i].address) == wanted) {
      return param.folders[i].target_kind;
    }
  }
  const auto next = static_cast<std::size_t>(comparison_index) + 1;
  return next < param.folders.size() ? param.folders[next].target_kind : 0;
}

// Returns the number of the comparison folder entry whose address names comparison_folder,
// or the number past the last entry.
std::size_t EntryOfFolder(const CSyncParam& param, std::string_view comparison_folder) {
  const std::string_view wanted = FolderOfSearchAddress(comparison_folder);
  std::size_t i = 1;
  while (i < param.folders.size() && FolderOfSearchAddress(param.folders[i].address) != wanted) {
    ++i;
  }
  return i;
}

}  // namespace

bool BackupDriver::StageLzhEntry(const std::string& archive, std::string_view relative,
                                 const std::string& staged) {
  std::unique_ptr<LzhReader>& reader = lzh_readers_[archive];
  if (!reader) {
    // Read as the run found it: a comparison archive is rewritten only once the run's
    // backups are in place.
    reader = std::make_unique<LzhReader>();
    reader->Open(archive);
  }
  const LzhEntry* entry = reader->Find(relative);
  if (entry == nullptr) return false;
  const fs::UniqueFd out(
      ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) return false;
  if (!reader->ExtractToFd(*entry, out.Get()).Ok()) {
    ::unlink(staged.c_str());
    return false;
  }
  const timespec times[2] = {{entry->time, 0}, {entry->time, 0}};
  ::futimens(out.Get(), times);
  return true;
}

void BackupDriver::BackupToCompressFile(std::string_view base_folder, int comparison_index,
                                        std::string_view comparison_folder,
                                        std::string_view relative_name, CSyncParam& param) {
  if (param.backup_method == -1) {
    param.backup_method = 0;
    param.compressed_backup = 0;
    LogLine(param.log_text, kInvalidBackupMethodMessage);
    return;
  }
  const std::size_t kinds = param.folders.size();
  if (comparison_index < 0 || kinds <= static_cast<std::size_t>(comparison_index)) {
    char text[128];
    std::snprintf(text, sizeof text, std::string(kTooFewKindsFormat).c_str(),
                  static_cast<int>(kinds), comparison_index);
    LogLine(param.log_text, text);
    return;
  }
  Save(base_folder, comparison_folder, ComparisonKind(param, comparison_index, comparison_folder),
       relative_name, param);
}

std::string BackupDriver::ArchiveFolder(std::string_view folder_of_file,
                                        const CSyncParam& param) {
  switch (param.archive_location_mode) {
    case 1: {
      const CChkString* base = param.folders.empty() ? nullptr : &param.folders[0];
      if (base == nullptr) return {};
      const std::string base_path(FolderOfSearchAddress(base->address));
      // An archive base folder has its archive beside it.
      return IsArchiveKind(base->target_kind) ? FolderOf(base_path) : base_path;
    }
    case 2:
      // An empty fixed folder leaves the archive in the root folder.
      return param.fixed_archive_folder;
    default:
      return std::string(folder_of_file);
  }
}

std::string BackupDriver::ArchivePath(const std::string& archive_folder,
                                      std::string_view base_folder, const CSyncParam& param,
                                      int name_mode, int format) {
  const std::string_view extension = BackupArchiveExtension(format);
  std::string name;
  if (name_mode == 1 && IsPlainFileName(param.fixed_archive_name)) {
    name = param.fixed_archive_name;
    if (!EndsWithExtension(name, extension)) name += extension;
  } else {
    name = ArchiveStem(base_folder) + std::string(extension);
  }
  // An empty fixed folder names the root folder.
  std::string path = JoinFolderPath(archive_folder.empty() ? "/" : archive_folder, name);
  for (int i = 0; i < kMaxNumberedNames && IsArchiveTarget(path, param); ++i) {
    path = NumberedArchiveName(path);
  }
  return path;
}

bool BackupDriver::AddToArchive(const std::string& archive, const std::string& source,
                                const std::string& entry_name, std::int64_t time,
                                CSyncParam& param, const std::string& shown_source) {
  BackupArchiveWriter* writer = nullptr;
  for (const std::unique_ptr<BackupArchiveWriter>& open : writers_) {
    if (open->Path() == archive) writer = open.get();
  }
  if (writer == nullptr) {
    writers_.push_back(OpenBackupArchive(param.archive_format, archive,
                                         param.back_ends.archive.save_count));
    writer = writers_.back().get();
  }
  std::string reason;
  if (!writer->Add(source, entry_name, time, reason)) {
    LogLine(param.log_text, std::string(kBackupNotSavedLog) +
                                (shown_source.empty() ? ShownPath(source) : shown_source) + " -> " +
                                ShownPath(archive) + " (" + reason + ")");
    return false;
  }
  return true;
}

KeepFolder* BackupDriver::KeepFolderOf(std::size_t entry, bool create) {
  KeepFolder& folder = keep_folders_[entry];
  if (folder.IsOpen()) return &folder;
  const int root = RootFd(roots_, entry);
  if (root < 0) {
    errno = ENOENT;
    return nullptr;
  }
  return folder.Open(root, create) ? &folder : nullptr;
}

int BackupDriver::KeepOldVersion(std::size_t entry, int folder_fd, std::string_view relative,
                                 const std::string& archive, const std::string& entry_name,
                                 std::int64_t time, CSyncParam& param) {
  KeepFolder* folder = KeepFolderOf(entry, true);
  KeptVersion version{{}, archive, entry_name, time, param.archive_format};
  const std::string name(fs::LastComponent(relative));
  const int error = folder != nullptr ? folder->Keep(folder_fd, name, version, param.fsync != 0)
                                      : (errno != 0 ? errno : EIO);
  if (error != 0) {
    LogLine(param.log_text, std::string(kNotKeptLog) + LogPath(roots_->Folder(entry), relative) +
                                " (" + std::generic_category().message(error) + ")");
    return -1;
  }
  kept_.push_back({entry, std::move(version)});
  return static_cast<int>(kept_.size()) - 1;
}

void BackupDriver::AddKeptVersions(CSyncParam& param) {
  if (!roots_) roots_ = param.roots;
  const std::string_view base =
      param.folders.empty() ? std::string_view() : std::string_view(param.folders[0].address);
  for (std::size_t entry = 1; roots_ && entry < roots_->Count(); ++entry) {
    KeepFolder* folder = KeepFolderOf(entry, false);
    if (folder == nullptr || entry >= param.folders.size()) continue;
    // The archive this run saves the folder's files into, as Save chooses it.
    const std::string comparison_path(FolderOfSearchAddress(param.folders[entry].address));
    const bool from_archive = IsStagedKind(param.folders[entry].target_kind);
    const std::string own_archive =
        ArchivePath(ArchiveFolder(from_archive ? FolderOf(comparison_path) : comparison_path,
                                  param),
                    base, param, param.archive_name_mode, param.archive_format);
    int added = 0;
    // Oldest first: in an LZH archive the version added last is the one that stays.
    std::vector<KeptVersion> versions = folder->List();
    std::sort(versions.begin(), versions.end(), [](const KeptVersion& a, const KeptVersion& b) {
      return a.time != b.time ? a.time < b.time : a.id < b.id;
    });
    for (KeptVersion& version : versions) {
      if (version.archive != own_archive || version.format != param.archive_format) {
        // A record is a file in the user's folder like any other: the archive it names is
        // never written unless it is the one this run writes, whatever the record says.
        LogLine(param.log_text, std::string(kKeptForOtherArchiveLog) + version.archive +
                                    " -> " + own_archive);
        version.archive = own_archive;
        version.format = param.archive_format;
      }
      const std::string source = "/proc/self/fd/" + std::to_string(folder->Fd()) + "/" +
                                 version.id;
      if (!AddToArchive(PinToRoot(version.archive), source, version.entry_name, version.time,
                        param)) {
        continue;  // it stays kept for a later run
      }
      kept_.push_back({entry, std::move(version)});
      ++added;
    }
    if (added > 0) {
      LogLine(param.log_text, std::string(kKeptVersionsAddedLog) + std::to_string(added) + " (" +
                                  roots_->Folder(entry) + ")");
    }
  }
}

void BackupDriver::Save(std::string_view base_folder, std::string_view comparison_folder,
                        int kind, std::string_view relative_name, CSyncParam& param) {
  const std::string_view relative = WithoutLeadingSeparator(relative_name);
  const std::size_t cut = relative.rfind(kPathSeparator);
  const std::string file_name(cut == std::string_view::npos ? relative : relative.substr(cut + 1));
  if (comparison_folder.starts_with("ftp") || IsFtpKind(kind)) return;
  if (!IsStagedKind(kind) && IsArchiveKind(kind)) return;  // cabinets are never backed up

  const std::string comparison_path(FolderOfSearchAddress(comparison_folder));
  const bool from_archive = IsStagedKind(kind);
  // Where date groups and location mode 0 put things: beside a comparison archive.
  const std::string home = from_archive ? FolderOf(comparison_path) : comparison_path;

  if (!roots_) roots_ = param.roots;
  fs::UniqueFd group_fd;  // outlives the staged copies, which are named through it
  StagedFiles staged;
  fs::UniqueFd source_folder;
  std::size_t entry = 0;
  std::string source;
  std::string entry_name;
  if (from_archive) {
    std::string temp_root;
    try {
      temp_root = temp_.Path().string();
    } catch (const std::filesystem::filesystem_error&) {
      return;
    }
    if (IsZipKind(kind)) {
      if (targets_.Reader(comparison_path).Extract(relative, temp_root, nullptr) != 1) return;
      source = JoinFolderPath(temp_root, relative);
    } else {
      source = JoinFolderPath(temp_root, "lzh-" + std::to_string(++staged_count_));
      if (!StageLzhEntry(comparison_path, relative, source)) return;
    }
    staged.Add(source);
    entry_name = relative;
  } else {
    source = JoinFolderPath(comparison_path, relative);
    entry_name = file_name;
    // Within a run the file is reached from the comparison folder's open root: the folder that
    // holds it is opened without following links, and the file is named through that open
    // folder, so a link swapped into the path never leads the backup outside.
    entry = EntryOfFolder(param, comparison_folder);
    if (const int root = RootFd(param.roots, entry); root >= 0) {
      source_folder.Reset(fs::OpenParentBeneath(root, relative));
      if (!source_folder) {
        const int error = errno;
        LogLine(param.log_text, std::string(kBackupNotSavedLog) +
                                    LogPath(comparison_folder, relative) + " (" +
                                    std::generic_category().message(error) + ")");
        return;
      }
      source = "/proc/self/fd/" + std::to_string(source_folder.Get()) + "/" +
               std::string(fs::LastComponent(relative));
    }
  }
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (from_archive) MakeWritable(source, st);
  std::int64_t time = st.st_mtim.tv_sec;

  if (param.backup_method == 1) {
    const std::string group = DateGroupName(LogFileNameRule(param.log_settings), param.start_time);
    const std::string group_folder = PinToRoot(JoinFolderPath(home, group));
    if (::mkdir(group_folder.c_str(), 0777) != 0 && errno != EEXIST) return;
    // The group folder is held open and named through its descriptor: a link put in its place
    // never leads the copy elsewhere.
    group_fd.Reset(::open(group_folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!group_fd) {
      LogLine(param.log_text, std::string(kBackupNotSavedLog) + ShownPath(group_folder) + " (" +
                                  std::generic_category().message(errno) + ")");
      return;
    }
    const std::string copy = "/proc/self/fd/" + std::to_string(group_fd.Get()) + "/" + file_name;
    if (!CopyWholeFile(source, copy)) return;
    ++counter_;
    struct stat copied {};
    if (::stat(copy.c_str(), &copied) == 0) {
      MakeWritable(copy, copied);
      time = copied.st_mtim.tv_sec;
    }
    entry_name = group + "/" + std::string(relative);
    // A file out of an archive is added as it was extracted; its copy stays in the group.
    if (!from_archive) {
      source = copy;
      staged.Add(copy);
    }
  }
  const std::string archive = ArchivePath(ArchiveFolder(home, param), base_folder, param,
                                         param.archive_name_mode, param.archive_format);
  // The file is about to be overwritten or deleted, while the archive holding it is only put
  // in place at the end of the run: until then its old version stays kept.
  const int kept = source_folder ? KeepOldVersion(entry, source_folder.Get(), relative, archive,
                                                  entry_name, time, param)
                                 : -1;
  if (!AddToArchive(PinToRoot(archive), source, entry_name, time, param,
                    LogPath(comparison_folder, relative))) {
    // The file is overwritten all the same; its old version stays kept for the next run to
    // add, and this run's archive step reports the failure.
    add_failed_ = true;
    if (kept >= 0) kept_.pop_back();
  }
}

std::string BackupDriver::PinToRoot(const std::string& path) const {
  for (std::size_t i = 0; roots_ && i < roots_->Count(); ++i) {
    const std::string& folder = roots_->Folder(i);
    const int fd = roots_->Fd(i);
    if (fd < 0 || folder.empty() || !path.starts_with(folder)) continue;
    if (path.size() != folder.size() && path[folder.size()] != kPathSeparator &&
        folder != "/") {
      continue;
    }
    std::string rest = path.substr(folder.size());
    if (!rest.empty() && rest.front() != kPathSeparator) rest.insert(0, 1, kPathSeparator);
    return "/proc/self/fd/" + std::to_string(fd) + rest;
  }
  return path;
}

std::string BackupDriver::ShownPath(const std::string& path) const {
  constexpr std::string_view kPinned = "/proc/self/fd/";
  if (!roots_ || !path.starts_with(kPinned)) return path;
  const std::size_t end = path.find(kPathSeparator, kPinned.size());
  const std::string number = path.substr(kPinned.size(), end - kPinned.size());
  for (std::size_t i = 0; i < roots_->Count(); ++i) {
    if (roots_->Fd(i) >= 0 && std::to_string(roots_->Fd(i)) == number) {
      return roots_->Folder(i) + (end == std::string::npos ? std::string() : path.substr(end));
    }
  }
  return path;
}

void BackupDriver::BackupLogFile(CSyncParam& param, const std::filesystem::path& log_file) {
  struct stat st {};
  if (::stat(log_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  std::filesystem::path folder = log_file.parent_path();
  std::string entry_name = log_file.filename().string();
  if (param.backup_method == 1) {
    const std::string group = DateGroupName(LogFileNameRule(param.log_settings), param.start_time);
    // The date-group log lies in its group folder already: that folder's parent stands in for
    // the comparison folder.
    if (folder.filename() == group) folder = folder.parent_path();
    entry_name = group + "/" + entry_name;
  }
  const std::string_view base =
      param.folders.empty() ? std::string_view() : std::string_view(param.folders[0].address);
  const std::string archive =
      writers_.empty() ? PinToRoot(ArchivePath(ArchiveFolder(folder.string(), param), base, param,
                                               param.archive_name_mode, param.archive_format))
                       : writers_.front()->Path();
  AddToArchive(archive, log_file.string(), entry_name, st.st_mtim.tv_sec, param);
}

bool BackupDriver::Release(CSyncParam& param) {
  bool complete = !add_failed_;
  add_failed_ = false;
  std::vector<std::string> committed;
  for (const std::unique_ptr<BackupArchiveWriter>& writer : writers_) {
    std::string reason;
    if (writer->Close(reason)) {
      committed.push_back(writer->Path());
    } else {
      LogLine(param.log_text, std::string(kBackupNotWrittenLog) + ShownPath(writer->Path()) + " (" +
                                  reason + ")");
      complete = false;
    }
    if (!writer->Note().empty()) {
      LogLine(param.log_text,
              std::string(kBackupNoteLog) + ShownPath(writer->Path()) + ": " + writer->Note());
    }
  }
  writers_.clear();
  lzh_readers_.clear();
  // Only what an archive now in place holds is let go.
  for (const Kept& kept : kept_) {
    if (std::find(committed.begin(), committed.end(), PinToRoot(kept.version.archive)) !=
        committed.end()) {
      keep_folders_[kept.entry].Remove(kept.version);
    }
  }
  kept_.clear();
  for (auto& [entry, folder] : keep_folders_) {
    folder = KeepFolder();
    if (const int root = RootFd(roots_, entry); root >= 0) KeepFolder::RemoveIfEmpty(root);
  }
  keep_folders_.clear();
  roots_.reset();
  return complete;
}

DateGroupLogResult FinishDateGroupBackup(CSyncParam& param) {
  return WriteDateGroupLog(param,
                           DateGroupName(LogFileNameRule(param.log_settings), param.start_time));
}

}  // namespace kovalt
