// LocalTransfer: the copy of a run between local folders. Sources and destinations are reached
// from the run's open roots, folder by folder, never through a link. One object serves
// one run on its worker thread (not two threads at once). It keeps the folder it copied into
// last open, so that the files of one folder are copied without walking their path again,
// and clears each folder it copies into of the temporary files that killed copies left.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/copy_temp_name.h"
#include "core/param/file_transfer.h"
#include "core/param/folder_finish.h"
#include "core/run/copy_local_file.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

// Run log line when the comparison folder is missing and cannot be made; the folder and a
// full stop follow.
inline constexpr std::string_view kBaseFolderMissingLine =
    "Base FolderPath maybe no exist. Please Check BaseFolder=";

// Run log line of a transfer to or from a kind of folder this copy does not serve (FTP sites,
// archives); the relative path follows.
inline constexpr std::string_view kNoTransportLine =
    "Copy Error: no transfer between these folder kinds (FTP site or archive): ";

class LocalTransfer : public FileTransfer {
 public:
  // TransferFile: a folder record gets its folder chain (PrepareTargetPath); a file is copied
  // into the comparison folder through a temporary file (CopyIntoFolder), with the read-only
  // rules of attribute operation. Returns 1 done, 0 failed (the reason goes to the run log;
  // the old destination is unchanged), -1 skipped (a folder is missing and subfolder
  // operation is off, or the destination to overwrite was changed since the scan: it is left
  // as it is and the run log names the change), -2 cancelled (stopped, or a read-only
  // destination left as it is).
  int TransferFile(std::string_view base_folder, std::string_view comparison_folder,
                   const CGather& source, CGather& destination, int overwrite,
                   CSyncParam& param) override;

  // Hands over the folders the copies made or wrote into, to be finished when the run has
  // written everything (ApplyFolderFinishes).
  std::vector<FolderFinish> TakeFolderFinishes() override;

 private:
  // Opens the base entry relative (no leading separator) as the source of a copy, from the
  // run's base root. Returns 0 or the errno of the failure.
  int OpenSource(std::string_view base_folder, std::string_view relative, CopySource& source,
                 CSyncParam& param);
  // Makes the folder folder_path that holds destination the open folder. Returns 1, or the
  // outcome when it cannot be had.
  int EnterFolder(std::string_view comparison_folder, const std::string& folder_path,
                  const CGather& destination, CSyncParam& param);
  // The copy with the attribute rules into the open folder. overwrite: the destination was
  // listed by the scan, and is written only while it still has the listed size and time.
  CopyResult CopyWithAttributes(CopySource& source, std::string_view shown_name,
                                const std::string& name, const std::string& path,
                                bool overwrite, CGather& destination, CSyncParam& param);

  CopyTempNamer namer_;
  std::string folder_path_;  // the folder folder_ holds
  fs::UniqueFd folder_;
  std::unordered_set<std::string> swept_;  // folders already cleared of stale temporaries
  std::string source_folder_path_;         // relative to the base root, of source_folder_
  fs::UniqueFd source_folder_;
  std::vector<FolderFinish> finishes_;
};

}  // namespace kovalt
