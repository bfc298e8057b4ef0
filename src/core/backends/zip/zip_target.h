// ZipTarget: a ZIP archive file as a folder target. Its entries are read through CZipReader
// and listed from the archive's folder tree (folders that only names imply are made up);
// writes go into one CZipWriter, prepared as a run prepares its archive targets (the old
// archive saved as "-sav%d" and rewritten, or a "-new%d" archive merged in), and reach the
// archive only at Finish. Until then the target reads and lists the archive as it was.
// Entries cannot be removed, nor their times changed after they are written, nor can they
// carry permission bits or links; the traits say so and those operations are refused.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "core/archive/zip_folder_find.h"
#include "core/archive/zip_reader.h"
#include "core/archive/zip_writer.h"
#include "core/target/folder_target.h"
#include "platform/fs/user_folders.h"

namespace kovalt {

struct ZipTargetOptions {
  int save_count = 3;  // MAX_ESCF: the "-sav%d" names the old archive rotates through
};

class ZipTarget final : public FolderTarget {
 public:
  ZipTarget(std::string archive_path, ZipTargetOptions options);
  ~ZipTarget() override;

  const TargetTraits& Traits() const override { return traits_; }
  const std::string& Address() const override { return path_; }

  TargetResult<std::vector<TargetEntry>> List(std::string_view folder) override;
  TargetResult<TargetEntry> Lookup(std::string_view path) override;
  TargetResult<std::unique_ptr<TargetReader>> OpenRead(std::string_view path) override;
  TargetResult<std::unique_ptr<TargetWriter>> OpenWrite(std::string_view path,
                                                        const WriteOptions& options) override;
  TargetStatus MakeFolder(std::string_view path) override;
  TargetStatus RemoveFile(std::string_view path) override;
  TargetStatus RemoveFolder(std::string_view path) override;
  TargetStatus SetTime(std::string_view path, TargetTime modified) override;
  TargetStatus SetPermissions(std::string_view path, std::uint32_t permissions) override;
  TargetStatus Finish() override;

 private:
  // The archive's folder tree, read on first use.
  TargetResult<std::shared_ptr<const ZipListing>> Listing();
  // Finds the node of a clean path; nullptr with the error when there is none.
  TargetResult<std::uint32_t> NodeOf(const ZipListing& listing, std::string_view clean);
  CZipWriter& Writer();
  // Refuses a name the writer cannot store, or one written by this target already.
  TargetStatus CheckNewName(std::string_view clean, bool folder);

  std::string path_;
  ZipTargetOptions options_;
  TargetTraits traits_;
  CZipReader reader_;
  std::shared_ptr<const ZipListing> listing_;
  std::unique_ptr<CZipWriter> writer_;
  std::set<std::string> written_;  // clean paths written or made since the last Finish
  fs::PrivateTempFolder staging_;
  std::uint64_t staged_count_ = 0;
};

}  // namespace kovalt
