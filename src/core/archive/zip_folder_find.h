// The ZIP lister: the CFolderFind back end of kind 48. The archive's directory is read once,
// when the archive is opened, into a folder tree (folders that only the names of their
// entries imply are made up); each listing then shows one folder of that tree, and a
// subfolder's listing shares the tree. Entries whose names are refused (absolute, "..", NUL,
// undecodable) are listed in the root as unreadable, so the scan logs them and nothing is
// ever made of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/zip_directory.h"
#include "core/target/folder_find.h"

namespace kovalt {

// The folder tree of one archive, shared by the listings of its folders.
struct ZipListing {
  struct Node {
    std::string name;       // one component; a refused entry's whole decoded name
    EntryType type = EntryType::kFile;
    std::int64_t time = 0;
    std::uint64_t size = 0;
    int error = 0;          // of a refused entry
    bool implied = false;   // a folder that no entry of its own names
    std::vector<std::uint32_t> children;  // of a folder, in bytewise name order
  };
  std::vector<Node> nodes;  // node 0 is the root
};

// Returns the folder tree of the entries of a directory.
std::shared_ptr<const ZipListing> BuildZipListing(const std::vector<ZipEntry>& entries);

// Reads the archive at path into its folder tree. Returns nullptr with error set (an errno
// value: ENOENT for a missing file, EBADMSG for a file that is not a readable ZIP archive)
// when it cannot.
std::shared_ptr<const ZipListing> ReadZipListing(const std::string& path, int& error);

class ZipFolderFind final : public CFolderFind {
 public:
  ZipFolderFind() = default;
  ZipFolderFind(std::shared_ptr<const ZipListing> listing, std::uint32_t folder);

  // Opens the archive an address names (the archive file's own path) and lists its root.
  bool Open(std::string_view address) override;
  std::unique_ptr<CFolderFind> OpenSubfolder(std::string_view name,
                                             std::string_view address) override;
  bool Next() override;
  std::string_view Name() const override;
  EntryType Type() const override;
  std::int64_t Time() const override;
  std::uint64_t Size() const override;
  std::uint16_t Kind() const override;
  int ErrorCode() const override;
  bool IsOpen() const override { return listing_ != nullptr; }
  void Close() override;

 private:
  const ZipListing::Node* Current() const;

  std::shared_ptr<const ZipListing> listing_;
  std::uint32_t folder_ = 0;
  std::size_t next_ = 0;      // position in the folder's children of the next entry
  bool has_current_ = false;
  int error_ = 0;
};

}  // namespace kovalt
