// TargetTransfer: the copy of a run where the base folder or the comparison folder is reached
// only through its folder target: the entry goes from the one target to the other through
// CopyEntry, with the run's rules around it (folders made only with subfolder operation, the
// changed-since-scan check, the read-only rules of attribute operation, progress and status
// texts). Every other pair goes on to the transfer this one was given.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/param/file_transfer.h"

namespace kovalt {

class FolderTarget;

class TargetTransfer : public FileTransfer {
 public:
  explicit TargetTransfer(FileTransfer* other) : other_(other) {}

  // True when the run reaches the base folder or comparison folder comparison_index only
  // through its target.
  static bool TakesPair(const CSyncParam& param, int comparison_index);

  // TransferFile: a folder record gets its folder chain; a file is copied. Returns 1 done, 0
  // failed (the target's own text goes to the run log; the old destination is unchanged), -1
  // skipped (a folder is missing and subfolder operation is off, or the destination changed
  // since the scan), -2 cancelled (stopped, or a read-only destination left as it is).
  int TransferFile(std::string_view base_folder, std::string_view comparison_folder,
                   const CGather& source, CGather& destination, int overwrite,
                   CSyncParam& param) override;

  std::vector<FolderFinish> TakeFolderFinishes() override {
    return other_ != nullptr ? other_->TakeFolderFinishes() : std::vector<FolderFinish>{};
  }

 private:
  // Makes sure folder is there in target (see the .cpp); 1 when it is.
  int EnsureFolders(FolderTarget& target, std::string_view folder,
                    std::string_view comparison_folder, CSyncParam& param);
  bool Known(const FolderTarget& target, std::string_view folder);
  void Remember(const FolderTarget& target, std::string_view folder);

  FileTransfer* other_;
  // Folders of each target this run found or made; the run's parts copy at the same time.
  std::mutex known_mutex_;
  std::map<const FolderTarget*, std::set<std::string, std::less<>>> known_;
};

}  // namespace kovalt
