// What a run has done and has still to do, in one unit of cost, so that listing entries,
// classifying pairs, copying or removing files and copying bytes weigh what they take.
#pragma once

#include <cstdint>

namespace kovalt {

// Costs relative to listing one entry (reading a directory entry and its status), from the
// time each takes on a local disk: a pair is classified in memory; a changed file is created,
// written, given its times and renamed into place (or removed); 8 KiB copied take about as
// long as one entry listed.
inline constexpr double kListCost = 1.0;
inline constexpr double kPairCost = 0.5;
inline constexpr double kChangeCost = 25.0;
inline constexpr double kByteCost = 1.0 / 8192;

// Before pairs show how many of them change a file (and how many of their bytes are copied), a
// run that changes files is expected to change this share of them; the guess weighs as much as
// kPriorPairs pairs seen.
inline constexpr double kPriorChangeShare = 0.5;
inline constexpr double kPriorPairs = 16;

// The counts of a run so far.
struct RunWork {
  int folders = 1;             // folder entries listed, the base folder included
  int checked = 1;             // checked comparison folders: pairs per base entry
  bool changes_files = false;  // a synchronise or an incremental delete
  bool deletes = false;        // the pairs are comparison entries and no bytes are copied

  std::int64_t base_listed = 0;
  std::uint64_t base_bytes = 0;  // sizes of the base folder's files listed
  bool base_complete = false;
  std::int64_t others_listed = 0;  // entries of the comparison folders

  bool working = false;  // the listing is over; pairs_total is known
  std::int64_t pairs_total = 0;
  std::int64_t pairs_done = 0;
  std::uint64_t sizes_total = 0;  // base file sizes over all pairs
  std::uint64_t sizes_done = 0;   // base file sizes of the pairs done
  std::int64_t changes = 0;       // files copied or removed
  std::uint64_t bytes_copied = 0;   // every byte written so far
  std::uint64_t bytes_settled = 0;  // bytes written by copies that have ended
  std::uint64_t copies_open = 0;    // whole sizes of the copies under way
};

struct WorkEstimate {
  double done = 0;
  double remaining = 0;
  bool totals_known = false;  // the base folder is listed: the remaining work rests on counts
};

// Returns the work done and the work still expected. While the base folder is listed it is
// taken to be half listed and to hold at least as many entries as a comparison folder has
// listed so far, and every comparison folder to hold as many entries as the base;
// the share of pairs that change a file and of base bytes that are copied follow what the
// pairs done so far show, starting from the prior. The copies under way are known to write
// the rest of their sizes, whatever the share says.
WorkEstimate EstimateWork(const RunWork& work);

}  // namespace kovalt
