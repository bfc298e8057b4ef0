// The local back end of CFolderFind (kind 1): POSIX directory listing. The first listing is
// opened on the run's open root; a subfolder is opened relative to its parent's open directory
// with O_NOFOLLOW, so a link is never followed, not even when a folder is swapped for one while
// the walk runs.
//
// A walk holds at most kHeldLevels open directories, however deep the tree: a listing further
// up gives its descriptor back (after reading the details of the entries it has left to show)
// and opens itself again through the nearest listing that still holds one, only when it must
// open one more subfolder. Reopening checks that it reached the same folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/target/folder_find.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

class LocalFolderFind final : public CFolderFind {
 public:
  // Open directories a walk holds at most (besides its root).
  static constexpr int kHeldLevels = 24;

  explicit LocalFolderFind(std::uint16_t kind) : kind_(kind) {}

  // Lists the folder a search address names, opening it by its path.
  bool Open(std::string_view address) override;
  // Lists the folder root_fd holds (the descriptor stays the caller's).
  bool OpenRoot(int root_fd);
  std::unique_ptr<CFolderFind> OpenSubfolder(std::string_view name,
                                             std::string_view address) override;
  bool Next() override;
  std::string_view Name() const override { return name_; }
  EntryType Type() const override { return type_; }
  std::int64_t Time() const override { return time_; }
  std::uint64_t Size() const override { return size_; }
  std::uint16_t Kind() const override { return kind_; }
  int ErrorCode() const override { return error_; }
  bool IsOpen() const override { return open_; }
  void Close() override;

 private:
  struct Item {
    std::size_t offset;  // into names_, where the name and its terminating NUL lie
    std::size_t length;
  };
  // Details of an entry, read ahead when the descriptor is given back.
  struct Details {
    EntryType type;
    int error;
    std::int64_t time;
    std::uint64_t size;
  };

  // Takes the open directory descriptor fd (or -1 with errno set) and reads its whole listing.
  // A listing that ends in a read error is no listing: returns false with the error.
  bool Adopt(int fd);
  Details Examine(std::string_view name) const;
  // Gives the descriptor back after reading the details of the entries still to come.
  void ReleaseDescriptor();
  // Opens the directory again through the nearest listing above that holds its descriptor.
  bool Reacquire();
  std::string_view ItemName(std::size_t index) const;

  std::uint16_t kind_;
  bool open_ = false;
  fs::UniqueFd dir_;                     // anchors the children; may be given back
  dev_t device_ = 0;                     // the folder's identity, checked when reopened
  ino_t inode_ = 0;
  LocalFolderFind* parent_ = nullptr;    // the listing this one is a subfolder of
  std::string name_in_parent_;
  int level_ = 0;                        // 0 for the first listing of the walk
  std::string names_;                    // every name of the listing, NUL-terminated
  std::vector<Item> items_;              // in bytewise name order
  std::vector<Details> ahead_;           // details of items_[ahead_from_...], once given back
  std::size_t ahead_from_ = 0;
  std::size_t next_ = 0;

  std::string_view name_;
  EntryType type_ = EntryType::kFile;
  std::int64_t time_ = 0;
  std::uint64_t size_ = 0;
  int error_ = 0;
};

}  // namespace kovalt
