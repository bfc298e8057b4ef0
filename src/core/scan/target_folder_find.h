// TargetFolderFind: the enumerator of a folder entry that is reached only through its folder
// target: one folder of the target, as its List gives it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/target/folder_find.h"
#include "core/target/folder_target.h"

namespace kovalt {

class TargetFolderFind final : public CFolderFind {
 public:
  // Lists folder (relative to the target's root, "" for the root) of target at Open.
  TargetFolderFind(std::shared_ptr<FolderTarget> target, std::string folder)
      : target_(std::move(target)), folder_(std::move(folder)) {}

  // The address is the entry's, for texts only: the folder was given at construction.
  bool Open(std::string_view address) override;
  std::unique_ptr<CFolderFind> OpenSubfolder(std::string_view name,
                                             std::string_view address) override;
  bool Next() override;
  std::string_view Name() const override { return Current().name; }
  EntryType Type() const override;
  std::int64_t Time() const override { return Current().modified.seconds; }
  std::uint64_t Size() const override { return Current().size; }
  std::uint16_t Kind() const override;
  int ErrorCode() const override;
  bool IsOpen() const override { return open_; }
  void Close() override;

 private:
  const TargetEntry& Current() const { return entries_[at_ - 1]; }

  std::shared_ptr<FolderTarget> target_;
  std::string folder_;
  std::vector<TargetEntry> entries_;
  std::size_t at_ = 0;  // one past the current entry
  bool open_ = false;
  int error_ = 0;  // of the failed listing
};

// The errno value a target error stands for, for texts that take one.
int ErrnoOfTargetError(const TargetError& error);

}  // namespace kovalt
