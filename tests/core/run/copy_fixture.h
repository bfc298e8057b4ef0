// Test support for the copy tests: a base and a comparison folder under a throw-away folder, a
// run context over them with a recording front end, and the LocalTransfer under test.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/copy_temp_name.h"
#include "core/param/sync_param.h"
#include "core/rows/gather.h"
#include "core/run/local_transfer.h"
#include "support/recording_front_end.h"
#include "support/tree_builder.h"

namespace kovalt::test {

// Reads a whole file; "<missing>" when it cannot be opened.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// Returns the names in folder (not below it), sorted.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Returns every temporary copy name anywhere below folder.
inline std::vector<std::string> TempNamesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (IsCopyTempName(it->path().filename().string())) found.push_back(it->path().string());
  }
  return found;
}

inline struct stat Lstat(const std::filesystem::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

class CopyFolders {
 public:
  CopyFolders() {
    param.folders = {{true, kKindLocal, SearchAddressOf(base)},
                     {true, kKindLocal, SearchAddressOf(comp)}};
    param.front_end = &front_end;
    param.stop = &stop;
    param.log_folder = logs.Root();
    param.option_flags = kOptDuplicateCopy | kOptOverwrite | kOptSubfolders;
    param.confirm = true;
  }

  // The address a connected folder entry holds: "/folder/*.*".
  static std::string SearchAddressOf(const TreeBuilder& tree) {
    return tree.Root().string() + "/*.*";
  }

  // Returns the record the scan lists for relative_path ("name" or "/sub/name") of tree, or a
  // record of a missing entry (present 0, size 0) when there is nothing.
  static CGather Listed(const TreeBuilder& tree, std::string_view relative_path) {
    CGather record;
    record.relative_path = std::string(relative_path);
    record.kind = kKindLocal;
    struct stat st {};
    if (::lstat(tree.Path(Inner(relative_path)).c_str(), &st) != 0) return record;
    record.present = 1;
    record.time = st.st_mtim.tv_sec;
    record.folder = S_ISDIR(st.st_mode) ? 1 : 0;
    record.size = record.folder ? 0 : static_cast<std::uint64_t>(st.st_size);
    return record;
  }

  // Copies relative_path of the base to the comparison folder as a run does; returns the
  // outcome and leaves the comparison record in last_destination. A missing entry's record
  // has the comparison folder's kind, as pairing makes it.
  int Copy(std::string_view relative_path, std::uint16_t destination_kind = kKindLocal) {
    const CGather source = Listed(base, relative_path);
    last_destination = Listed(comp, relative_path);
    last_destination.kind = destination_kind;
    if (!last_destination.present) last_destination.folder = source.folder;
    return transfer.TransferFile(param.folders[0].address, param.folders[1].address, source,
                                 last_destination, last_destination.present, param);
  }

  // The relative path as TreeBuilder takes it.
  static std::string Inner(std::string_view relative_path) {
    if (!relative_path.empty() && relative_path.front() == '/') relative_path.remove_prefix(1);
    return std::string(relative_path);
  }

  TreeBuilder base;
  TreeBuilder comp;
  TreeBuilder logs;
  RecordingFrontEnd front_end;
  std::atomic<int> stop{0};
  CSyncParam param;
  LocalTransfer transfer;
  CGather last_destination;
};

}  // namespace kovalt::test
