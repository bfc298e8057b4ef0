// Writing whole cabinet sets in place without ever leaving a half-written cabinet: every
// cabinet is written under a temporary name in its folder and flushed, a commit journal
// naming the renames is put in place, the continuation cabinets are renamed into place first
// and the first cabinet last, and then the continuation cabinets of a longer old set are
// removed.
//
// What a kill leaves: before the journal, the old set and temporary files that a later write
// in the folder removes as stale; after it, the new set, finished by the next open of the set
// (cab_commit_journal.h). Tools that read the set between the kill and that open see it
// broken when the kill fell between two renames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/backends/cab/cab_reader.h"
#include "core/backends/cab/cab_status.h"
#include "core/backends/cab/cab_writer.h"

namespace kovalt {

// One file to store under relative_path ("a.txt" or "/sub/a.txt"): read from fd (from its
// current position to its end) when it is not -1, else from the file at path; time and mode
// give its DOS time and read-only bit. With reader set, entry `entry` of that open set is
// copied instead, with its stored time and attributes.
struct CabAdd {
  std::string relative_path;
  std::string path;
  int fd = -1;
  std::int64_t time = 0;
  unsigned mode = 0644;
  CabSetReader* reader = nullptr;
  std::size_t entry = 0;
};

struct CabSetWritten {
  bool changed = false;                 // anything was written
  std::vector<std::string> names;       // the cabinets of the set, first one first
  std::size_t kept = 0;                 // entries of the old set carried over
  std::size_t dropped_unsafe = 0;       // old entries whose names would leave a folder
  std::vector<std::string> removed;     // continuation cabinets of the old set removed
};

// Writes a new set at path (its first cabinet) from adds alone, each name once (the last add
// of a name wins), replacing whatever set was there. options.size_limit is the largest
// cabinet in bytes (0: one cabinet of any size).
CabStatus WriteCabinetSet(const std::string& path, std::span<const CabAdd> adds,
                          const CabWriterOptions& options, CabSetWritten* written = nullptr);

// Rewrites the set at path with adds replacing or joining its entries: every old entry whose
// name no add takes is kept, each name once. A missing cabinet starts empty; one that is not
// a cabinet or is damaged is left alone and its status returned. No adds: nothing is written.
CabStatus RewriteCabinetSet(const std::string& path, std::span<const CabAdd> adds,
                            const CabWriterOptions& options, CabSetWritten* written = nullptr);

}  // namespace kovalt
