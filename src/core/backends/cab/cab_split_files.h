// The file records a cabinet shares with its neighbour in a set: those it continues into the
// next cabinet and those it continues from the previous one, read straight from its header.
// A set is whole only when each cabinet's records continued to the next are the next
// cabinet's records continued from it. The set identifier cannot tell two writes of one set
// apart, so a first cabinet of one write beside continuations of another (a set being
// replaced cabinet by cabinet) is caught here, where the decompressor would join the two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kovalt {

struct CabSplitFile {
  std::string name;  // as stored
  std::uint32_t size = 0;
  std::uint32_t folder_offset = 0;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::uint16_t attributes = 0;

  bool operator==(const CabSplitFile&) const = default;
};

struct CabSplitFiles {
  std::vector<CabSplitFile> from_previous;
  std::vector<CabSplitFile> to_next;
};

// Reads the split records of the cabinet at path; nullopt when its header cannot be read.
std::optional<CabSplitFiles> ReadCabSplitFiles(const std::string& path);

}  // namespace kovalt
