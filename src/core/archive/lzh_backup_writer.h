// The LZH backup archive: all adds of a run are compressed into a staging file as they come
// and applied in one rewrite at Close, written under a temporary name and renamed into place,
// so the archive on disk is the complete old one until then. An entry of a name the archive
// holds replaces it. Another run that puts its own rewrite in place meanwhile is not undone:
// Close applies this run's adds to that archive.
#pragma once

#include <sys/stat.h>

#include <string>

#include "core/archive/backup_archive_writer.h"
#include "core/backends/lzh/lzh_rewriter.h"

namespace kovalt {

class LzhBackupWriter final : public BackupArchiveWriter {
 public:
  explicit LzhBackupWriter(std::string path);

  const std::string& Path() const override { return path_; }
  bool Add(const std::string& source, const std::string& entry_name, std::int64_t time,
           std::string& reason) override;
  bool Close(std::string& reason) override;

 private:
  std::string path_;
  LzhRewriter rewriter_;
  LzhStatus opened_;           // why the archive could not be opened, when it could not
  bool had_archive_ = false;   // an archive was there when it was opened
  struct stat opened_state_ {};  // that archive's state
  bool closed_ = false;
};

}  // namespace kovalt
