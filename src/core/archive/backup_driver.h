// BackupDriver: the backup driver. Before a run overwrites or deletes a file of a comparison
// folder, the file's current content is saved into the backup archive, a ZIP or LZH archive by
// the run's archive format; at the end of the run the run's log file can follow it. Each
// backup archive of a run has one writer, in add mode, which puts the extended archive in
// place when the run's archives are released: until then the archive on disk is the complete
// one of the last run, and the old version of every local file saved is kept in its
// comparison folder's keep folder (see KeepFolder), so that a run killed before the release
// loses none.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/kept_versions.h"
#include "core/backends/lzh/lzh_reader.h"
#include "core/archive/backup_archive_writer.h"
#include "core/log/log_file.h"
#include "core/param/file_transfer.h"

namespace kovalt {

class ZipTargets;
class RunRoots;
namespace fs {
class PrivateTempFolder;
}

class BackupDriver : public CompressBackup {
 public:
  // targets gives the readers of comparison archives (a file in one is staged through the
  // temporary folder temp).
  BackupDriver(ZipTargets& targets, fs::PrivateTempFolder& temp) : targets_(targets), temp_(temp) {}

  // BackupToCompressFile: saves relative_name of the comparison folder comparison_folder
  // (whose kind is taken from the run's folder entry of that address; comparison_index only
  // has to lie within the run's folder list) into the backup archive chosen by the run's
  // archive location and name settings: the base folder's stem plus ".zip" or ".lzh" by the
  // archive format (or the fixed name), in the comparison folder (the folder that holds a
  // comparison archive), the base folder or the fixed folder; a name that is an archive target
  // of the run gets a number. Backup method 0 stores the file under its name (its relative
  // name when it comes out of an archive), method 1 under the date group and its relative
  // name, after a copy into the group folder. The entry's time is the file's modification
  // time. A ZIP archive then holds an entry of an existing name twice; in an LZH archive the
  // new one replaces it. Method -1 switches backups off for the rest of the run with a
  // message; FTP folders are never backed up.
  void BackupToCompressFile(std::string_view base_folder, int comparison_index,
                            std::string_view comparison_folder, std::string_view relative_name,
                            CSyncParam& param) override;

  // Adds the old versions kept in the keep folders of the run's comparison folders (left by
  // a run that ended before its archives were released) to the archives their records name.
  // They are removed once those archives are in place.
  void AddKeptVersions(CSyncParam& param) override;

  // The end-of-run hand-over of the log file that was written: it goes into the run's first
  // backup archive, or, when the run made none, into the one its folder would have. Method 1
  // stores it under the date group; a log already written into the group folder is added from
  // there, without another copy.
  void BackupLogFile(CSyncParam& param, const std::filesystem::path& log_file);

  // Completes every backup archive of the run and puts it in place, then removes the old
  // versions kept for the archives that are. Returns false when one could not be written (the
  // archive on disk is then the one from before the run, and its kept versions stay); the
  // reasons go to the run log.
  bool Release(CSyncParam& param);

  // The number of date-group copies made (the backup counter of the run).
  int Counter() const { return counter_; }

  // The folder the backup archive of a file of the folder folder_of_file goes into, by the
  // run's archive location setting.
  static std::string ArchiveFolder(std::string_view folder_of_file, const CSyncParam& param);
  // The backup archive's path in archive_folder for the base folder base_folder, with the name
  // mode name_mode (0 the base folder's stem, 1 the fixed name) and the archive format format
  // (0 ZIP, 1 LZH): numbered when the name is an archive target of the run.
  static std::string ArchivePath(const std::string& archive_folder, std::string_view base_folder,
                                 const CSyncParam& param, int name_mode, int format);

 private:
  void Save(std::string_view base_folder, std::string_view comparison_folder, int kind,
            std::string_view relative_name, CSyncParam& param);
  // shown_source names the file in the log when source is a path through a descriptor.
  bool AddToArchive(const std::string& archive, const std::string& source,
                    const std::string& entry_name, std::int64_t time, CSyncParam& param,
                    const std::string& shown_source = {});
  // Keeps the file relative (its path in comparison folder entry entry), which lies in the open
  // folder folder_fd, until the archive (its path as the user knows it) holding it as
  // entry_name is in place. Returns the index of the kept version in kept_, or -1 when none
  // was kept.
  int KeepOldVersion(std::size_t entry, int folder_fd, std::string_view relative,
                     const std::string& archive, const std::string& entry_name,
                     std::int64_t time, CSyncParam& param);
  KeepFolder* KeepFolderOf(std::size_t entry, bool create);
  // Extracts the file relative of the LZH comparison archive archive into the new file staged.
  bool StageLzhEntry(const std::string& archive, std::string_view relative,
                     const std::string& staged);
  // Names a path inside one of the run's open roots through that root's descriptor, so that a
  // root renamed or swapped for a link during the run is not followed; other paths stay.
  std::string PinToRoot(const std::string& path) const;
  // The path a user knows for a pinned one, for messages.
  std::string ShownPath(const std::string& path) const;

  ZipTargets& targets_;
  fs::PrivateTempFolder& temp_;
  // in the order they were opened
  std::vector<std::unique_ptr<BackupArchiveWriter>> writers_;
  // The run's roots, held until the archives named through them are released.
  std::shared_ptr<RunRoots> roots_;
  int counter_ = 0;
  // The LZH comparison archives files were staged from, each read once.
  std::map<std::string, std::unique_ptr<LzhReader>> lzh_readers_;
  std::uint64_t staged_count_ = 0;
  bool add_failed_ = false;  // a backup of this run could not be added to its archive
  // The keep folders opened, by comparison folder entry, and the versions kept in them.
  std::map<std::size_t, KeepFolder> keep_folders_;
  struct Kept {
    std::size_t entry;
    KeptVersion version;
  };
  std::vector<Kept> kept_;
};

// The date-group finishing of backup method 1 at the end of an executing run: writes the
// log into its group folder of the log folder and hands it to the backup archive (the log
// file's own rules decide). Returns what was done.
DateGroupLogResult FinishDateGroupBackup(CSyncParam& param);

}  // namespace kovalt
