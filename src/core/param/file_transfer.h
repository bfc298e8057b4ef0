// The two operations a comparison hands off in runs that change files: copying the base entry
// to a comparison folder, and saving the file about to be overwritten into the backup archive.
// A run reaches them through its CSyncParam; the copy and backup code implements them.
#pragma once

#include <string_view>
#include <vector>

#include "core/param/folder_finish.h"
#include "core/rows/gather.h"
#include "core/rows/outcome_code.h"

namespace kovalt {

struct CSyncParam;

class FileTransfer {
 public:
  virtual ~FileTransfer() = default;
  // TransferFile: copies source (an entry of base_folder) into comparison_folder; overwrite is
  // 1 when the destination exists. Writes the size and time the copy reports into destination.
  // Returns an OutcomeCode.
  virtual int TransferFile(std::string_view base_folder, std::string_view comparison_folder,
                           const CGather& source, CGather& destination, int overwrite,
                           CSyncParam& param) = 0;

  // Hands over the folders the copies made or wrote into, to be finished (bits, time) once the
  // run has written everything inside them.
  virtual std::vector<FolderFinish> TakeFolderFinishes() { return {}; }
};

class CompressBackup {
 public:
  virtual ~CompressBackup() = default;
  // BackupToCompressFile: saves relative_name (no leading separator) of the comparison folder
  // with entry number comparison_index into the run's backup archive. Problems are appended to
  // the run's log text; nothing is returned.
  virtual void BackupToCompressFile(std::string_view base_folder, int comparison_index,
                                    std::string_view comparison_folder,
                                    std::string_view relative_name, CSyncParam& param) = 0;

  // Saves the old versions that a run ended before its backup archive was in place left
  // behind. An executing run calls it once its roots are open, before it changes anything.
  virtual void AddKeptVersions(CSyncParam& /*param*/) {}
};

}  // namespace kovalt
