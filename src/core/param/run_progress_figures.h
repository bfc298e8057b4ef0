// The progress of a whole run as front ends show it: one percentage that only grows, the time
// left, and the counts behind them.
#pragma once

#include <cstdint>

namespace kovalt {

enum class RunPhase {
  kListing,  // the folders are being listed
  kWorking,  // pairs are classified, and copied or removed
  kDone,     // the run went through its end
};

struct RunProgressFigures {
  RunPhase phase = RunPhase::kListing;
  double percent = 0;        // of the whole run, 0 to 100; never falls during a run
  double seconds_left = -1;  // from the recent rate; below 0 while not known
  std::int64_t listed = 0;   // entries listed in every folder together
  std::int64_t pairs_done = 0;
  std::int64_t pairs_total = 0;  // 0 until the listing is over
  std::int64_t changed = 0;      // files copied or removed
  std::uint64_t bytes_copied = 0;
};

}  // namespace kovalt
