// The folder tree of an LZH archive as a folder target shows it. Folders that only the paths
// of their entries imply are made up and take the newest time found below them. The first
// entry of a name is the one listed; a folder wins over a file of the same name. Entries whose
// names may not be extracted (absolute, "..", a drive letter, NUL) are listed in the root as
// unreadable, under their whole stored name and with the reason, so that a scan reports them
// and nothing is ever made of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/backends/lzh/lzh_entry.h"
#include "core/target/target_entry.h"
#include "core/target/target_result.h"

namespace kovalt {

struct LzhListing {
  struct Node {
    std::string name;  // one component; the whole stored name of a refused entry
    TargetEntryType type = TargetEntryType::kFolder;
    std::int64_t time = 0;
    std::uint64_t size = 0;
    bool implied = false;     // a folder that no record of its own names
    std::size_t entry = 0;    // the reader's index of a file entry or refused entry
    std::shared_ptr<const TargetError> problem;  // of a refused entry
    std::map<std::string, std::size_t> children;  // of a folder: name to node, bytewise order
  };
  std::vector<Node> nodes;  // node 0 is the root

  // Returns the node of a clean path ("" for the root): kNotFound, or kNotAFolder when a file
  // stands where a folder of the path should. Refused entries are never found.
  TargetResult<std::size_t> Find(std::string_view clean) const;
};

// Builds the tree of the entries an archive's reader lists; archive names the archive in the
// reasons of refused entries.
LzhListing BuildLzhListing(const std::vector<LzhEntry>& entries, std::string_view archive);

// The error of an LZH operation: its text as the format layer gave it.
TargetError LzhError(TargetErrorKind kind, std::string text, std::string_view path);

}  // namespace kovalt
