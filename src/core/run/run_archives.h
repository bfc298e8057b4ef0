// The archive objects of one run: the readers and writers of its ZIP targets, its backup
// archives and the temporary folder that staged files pass through. The run driver makes one
// for a run, attaches it to the run's CSyncParam before the worker starts, and releases it
// when the worker's work is done and before the run is reported finished: only the release
// puts the archives the run wrote in place.
#pragma once

#include <string>
#include <vector>

#include "core/archive/backup_driver.h"
#include "core/archive/zip_targets.h"
#include "core/archive/zip_transfer.h"
#include "core/run/local_transfer.h"
#include "platform/fs/user_folders.h"

namespace kovalt {

class RunArchives {
 public:
  RunArchives() = default;
  RunArchives(const RunArchives&) = delete;
  RunArchives& operator=(const RunArchives&) = delete;

  // Points param at this run's archive work: its transfer becomes the ZIP transfer, which
  // hands every pair without a ZIP archive to other (when none is given, param's transfer as
  // it was, else a LocalTransfer of its own); its backup becomes the backup driver, and its log
  // hand-over adds the log file to the backup archive.
  void Attach(CSyncParam& param, FileTransfer* other = nullptr);

  // Completes every archive the run wrote: backup archives and comparison archives are put in
  // place, "-new" archives merged. Returns false when one could not be completed; the
  // reasons go to the run log. The log file written before this call is in the backup. The
  // run's common end calls it (through param.release_archives); a later call does nothing
  // again and returns the first call's result.
  bool Release(CSyncParam& param);

  // The lines the release added to the run log (failures and notes), for the front end.
  const std::vector<std::string>& Said() const { return said_; }

  // The run's archive targets, backup driver and transfer.
  ZipTargets& Targets() { return targets_; }
  BackupDriver& Backup() { return backup_; }
  ZipTransfer& Transfer() { return transfer_; }

 private:
  fs::PrivateTempFolder temp_;
  ZipTargets targets_;
  BackupDriver backup_{targets_, temp_};
  LocalTransfer local_;
  ZipTransfer transfer_{targets_, temp_, &local_};
  bool released_ = false;
  bool complete_ = true;
  std::vector<std::string> said_;
};

}  // namespace kovalt
