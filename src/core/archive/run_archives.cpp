#include "core/archive/run_archives.h"

#include "core/run/sync_param.h"

namespace kovalt {

void RunArchives::Attach(CSyncParam& param, FileTransfer* other) {
  if (other == nullptr && param.transfer != &transfer_) other = param.transfer;
  transfer_.SetOther(other != nullptr ? other : &local_);
  param.transfer = &transfer_;
  param.backup = &backup_;
  param.log_to_backup = [this](CSyncParam& run, const std::filesystem::path& log_file) {
    backup_.BackupLogFile(run, log_file);
  };
}

bool RunArchives::Release(CSyncParam& param) {
  // Backups first: a comparison archive is rewritten only after the old versions of its
  // files are safe.
  const bool backups = backup_.Release(param);
  const bool targets = targets_.Release(param);
  return backups && targets;
}

}  // namespace kovalt
