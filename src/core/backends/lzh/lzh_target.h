// LzhTarget: an LZH archive file as a folder target. The archive is listed and read as the run
// found it (a missing archive is an empty root; one that cannot be read whole is not listed at
// all). Writes, new folders and removals are gathered in one LzhRewriter and reach the
// archive at Finish, in one rewrite written under a temporary name and renamed into place; a
// target that changed nothing leaves the archive untouched. Names are stored in CP932: a name
// without a CP932 form is refused. Entry times are DOS times (2-second steps) and cannot be
// changed after a write; entries carry no permission bits.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>

#include "core/backends/lzh/lzh_listing.h"
#include "core/backends/lzh/lzh_reader.h"
#include "core/backends/lzh/lzh_rewriter.h"
#include "core/target/folder_target.h"
#include "platform/fs/user_folders.h"

namespace kovalt {

class LzhTarget final : public FolderTarget {
 public:
  explicit LzhTarget(std::string archive_path);
  ~LzhTarget() override;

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
  enum class Present { kNone, kFile, kFolder };

  // The archive's tree as the run found it, read on first use.
  TargetResult<const LzhListing*> Listing();
  // The node of a clean path in the archive as the run found it.
  TargetResult<const LzhListing::Node*> NodeAt(const std::string& clean);
  // The rewrite of this session, opened on first use.
  TargetResult<LzhRewriter*> Rewriter();
  // What a clean path names now: the archive as found, with this session's changes.
  TargetResult<Present> PresentNow(const std::string& clean);
  // True when the folder at clean holds anything now.
  bool HoldsEntries(const std::string& clean);

  std::string path_;
  TargetTraits traits_;
  std::unique_ptr<LzhReader> reader_;  // none for a missing archive
  std::unique_ptr<LzhListing> listing_;
  std::unique_ptr<LzhRewriter> rewriter_;
  // The archive the rewriter read: another run's rewrite since then is seen at Finish.
  bool had_archive_ = false;
  struct stat opened_state_ {};
  // Clean paths changed since the last Finish: files written, folders made, entries removed.
  std::set<std::string> written_;
  std::set<std::string> made_;
  std::set<std::string> removed_;
  fs::PrivateTempFolder staging_;
  std::uint64_t staged_count_ = 0;
};

}  // namespace kovalt
