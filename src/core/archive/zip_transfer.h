// ZipTransfer: the copy of a run where a ZIP archive is the base folder or a comparison
// folder. An entry of a base archive is extracted into the comparison folder (or, for a
// comparison archive, extracted to the run's temporary folder and added); a file of a base
// folder is added to a comparison archive through the run's writer of that archive. Every
// other pair goes on to the transfer this one was given.
#pragma once

#include <string_view>

#include "core/param/file_transfer.h"

namespace kovalt {

class ZipTargets;
namespace fs {
class PrivateTempFolder;
}

// Run log lines of a failed ZIP copy; the archive, the entry and the reason follow.
inline constexpr std::string_view kZipExtractErrorLog = "ZIP extract error: ";
inline constexpr std::string_view kZipAddErrorLog = "ZIP add error: ";

class ZipTransfer : public FileTransfer {
 public:
  // other takes the pairs without a ZIP archive (and those with an FTP site, an LZH archive
  // or a cabinet); may be none, and those copies then fail.
  ZipTransfer(ZipTargets& targets, fs::PrivateTempFolder& temp, FileTransfer* other)
      : targets_(targets), temp_(temp), other_(other) {}

  // Sets the transfer that takes the other pairs.
  void SetOther(FileTransfer* other) { other_ = other; }

  // True when this transfer carries the pair itself: a ZIP archive on one side, and neither
  // side an FTP site, an LZH archive or a cabinet.
  static bool TakesPair(const CGather& source, const CGather& destination);

  // TransferFile: extraction, addition or both as above. A folder record makes a folder entry
  // in a comparison archive, or goes on to the other transfer for a comparison folder.
  // Returns 1 done, 0 failed (the reason goes to the run log), -1 when the base archive has
  // no reader, -2 when the run was stopped during the copy.
  int TransferFile(std::string_view base_folder, std::string_view comparison_folder,
                   const CGather& source, CGather& destination, int overwrite,
                   CSyncParam& param) override;

  // The folders the other transfer made or wrote into.
  std::vector<FolderFinish> TakeFolderFinishes() override {
    return other_ != nullptr ? other_->TakeFolderFinishes() : std::vector<FolderFinish>{};
  }

 private:
  int Extract(std::string_view base_folder, std::string_view comparison_folder,
              const CGather& source, CGather& destination, CSyncParam& param);
  int Add(std::string_view source_path, std::string_view comparison_folder,
          const CGather& source, CGather& destination, CSyncParam& param);

  ZipTargets& targets_;
  fs::PrivateTempFolder& temp_;
  FileTransfer* other_;
};

}  // namespace kovalt
