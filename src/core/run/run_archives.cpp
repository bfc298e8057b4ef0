/*
 * Points one run's CSyncParam at this object's transfer, backup driver and release hook, then
 * completes the archives once at the end: backups before targets, keeping the run-log lines the
 * release added for Said().
 */
#include "core/run/run_archives.h"

#include "core/param/run_log.h"
#include "core/param/sync_param.h"

namespace kovalt {

void RunArchives::Attach(CSyncParam& param, FileTransfer* other) {
  // A param already pointing here falls back to the local transfer instead, so the ZIP transfer
  // never hands pairs to itself.
  if (other == nullptr && param.transfer != &transfer_) other = param.transfer;
  transfer_.SetOther(other != nullptr ? other : &local_);
  param.transfer = &transfer_;
  param.backup = &backup_;
  param.log_to_backup = [this](CSyncParam& run, const std::filesystem::path& log_file) {
    backup_.BackupLogFile(run, log_file);
  };
  param.release_archives = [this](CSyncParam& run) { return Release(run); };
}

bool RunArchives::Release(CSyncParam& param) {
  if (released_) return complete_;
  released_ = true;
  const std::size_t logged = param.log_text.size();
  // Backups first: a comparison archive is rewritten only after the old versions of its
  // files are safe.
  const bool backups = backup_.Release(param);
  const bool targets = targets_.Release(param);
  complete_ = backups && targets;
  const std::string_view added = std::string_view(param.log_text).substr(logged);
  // Only text appended since this call began is split; empty lines are skipped.
  for (std::size_t at = 0; at < added.size();) {
    std::size_t end = added.find(kLogLineEnd, at);
    if (end == std::string_view::npos) end = added.size();
    if (end > at) said_.emplace_back(added.substr(at, end - at));
    at = end + kLogLineEnd.size();
  }
  return complete_;
}

}  // namespace kovalt
