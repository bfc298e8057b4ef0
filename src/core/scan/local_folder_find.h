// The local back end of CFolderFind (kinds 1 and 2): POSIX directory listing. A subfolder is
// opened relative to its parent's open directory with O_NOFOLLOW, so a link is never
// followed, not even when a folder is swapped for one while the walk runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/scan/folder_find.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

class LocalFolderFind final : public CFolderFind {
 public:
  explicit LocalFolderFind(std::uint16_t kind) : kind_(kind) {}

  bool Open(std::string_view address) override;
  std::unique_ptr<CFolderFind> OpenSubfolder(std::string_view name,
                                             std::string_view address) override;
  bool Next() override;
  std::string_view Name() const override { return name_; }
  EntryType Type() const override { return type_; }
  std::int64_t Time() const override { return time_; }
  std::uint64_t Size() const override { return size_; }
  std::uint16_t Kind() const override { return kind_; }
  int ErrorCode() const override { return error_; }
  bool IsOpen() const override { return static_cast<bool>(dir_); }
  void Close() override;

 private:
  struct Item {
    std::size_t offset;  // into names_, where the name and its terminating NUL lie
    std::size_t length;
  };

  // Takes the open directory descriptor fd (or -1 with errno set) and reads its listing.
  // Returns whether a listing is open.
  bool Adopt(int fd);

  std::uint16_t kind_;
  fs::UniqueFd dir_;                     // kept open: it anchors the children
  std::string names_;                    // every name of the listing, NUL-terminated
  std::vector<Item> items_;              // in bytewise name order
  std::size_t next_ = 0;

  std::string_view name_;
  EntryType type_ = EntryType::kFile;
  std::int64_t time_ = 0;
  std::uint64_t size_ = 0;
  int error_ = 0;
};

}  // namespace kovalt
