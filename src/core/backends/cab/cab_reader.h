// Lists a cabinet, or a set of cabinets that continue each other, and extracts its entries.
// The whole set is read through libmspack: every compression type (none, MSZIP, Quantum, LZX)
// and files continued from one cabinet into the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backends/cab/cab_mspack.h"
#include "core/backends/cab/cab_status.h"

namespace kovalt {

struct CabEntry {
  std::string name;           // UTF-8, '/' separated as stored (may be unsafe: see safe)
  std::string relative_path;  // "a.txt" or "/sub/a.txt"; empty when the name is unsafe
  std::uint64_t size = 0;
  std::int64_t time = 0;      // seconds since 1970 UTC from the stored local DOS time; 0 unset
  std::uint32_t dos_date_time = 0;  // as stored: date in the high half
  std::uint16_t attributes = 0;     // as stored, 0x80 included
  bool read_only = false;
  bool safe = false;  // IsSafeCabName(name): only such entries may be extracted to a folder
};

class CabSetReader {
 public:
  CabSetReader();
  ~CabSetReader();
  CabSetReader(const CabSetReader&) = delete;
  CabSetReader& operator=(const CabSetReader&) = delete;

  // Opens the cabinet at path and every next cabinet it names (in the same folder) and lists
  // their entries. kMissing for no such file, kNotCabinet for a file of another kind,
  // kDamaged for broken headers, kSetBroken when a named next cabinet is missing or does not
  // continue the set. On any failure the listing is empty. A commit a kill interrupted is
  // finished first (cab_commit_journal.h): kWriteFailed when that fails. With lock_held, the
  // caller holds the set's archive lock and has finished that commit itself
  // (LockAndFinishCabCommit): the lock is not waited for again.
  CabStatus Open(const std::string& path, bool lock_held = false);

  const std::vector<CabEntry>& Entries() const { return entries_; }
  // Paths of the cabinets read, the opened one first.
  const std::vector<std::string>& CabinetPaths() const { return cabinet_paths_; }

  // Index of the entry with that relative path ("a.txt", "/sub/a.txt"), the last one when a
  // damaged set repeats it.
  std::optional<std::size_t> Find(std::string_view relative_path) const;

  // Hands the data of entry index to sink, never more than its declared size. kSizeMismatch
  // when the data runs past or stops short of that size, kDamaged for bad compressed data,
  // kWriteFailed when the sink stops.
  CabStatus Extract(std::size_t index, const CabSink& sink);
  // Extract into an open descriptor (written at its current position).
  CabStatus ExtractToFd(std::size_t index, int fd);

 private:
  void Reset();

  // libmspack keeps the name pointer of each cabinet it opened: the names live here, where
  // adding one moves none.
  std::deque<std::string> open_names_;
  std::unique_ptr<CabDecompressor> decompressor_;
  CabDecompressor::Cabinet first_;  // closing it closes every cabinet appended to it
  std::vector<mscabd_file*> files_;
  std::vector<CabEntry> entries_;
  std::vector<std::string> cabinet_paths_;
};

// Reads the listing of a cabinet set: Open and Entries in one call.
CabStatus ListCabinet(const std::string& path, std::vector<CabEntry>& entries);

}  // namespace kovalt
