// The frame shared by the listing workers (compare and delete): the scan phase at the start
// and the common end.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/run/sync_param.h"
#include "core/scan/scan_map.h"

namespace kovalt {

// Starts a listing run: marks the process busy, shows "データ収集中", gives the scan phase
// scan_share points of the progress bar, connects and lists every folder (ScanAllFolders),
// then empties the rows of a checking run and the row index and notes whether rows existed.
// Returns false, with the process idle again, when there is nothing to run or a folder could
// not be connected: the worker then ends with 1 and no end message.
bool BeginListingRun(CSyncParam& param, int scan_share, std::vector<ScanMap>& maps,
                     std::vector<int>& kinds,
                     const std::function<void(std::size_t, int)>& before_scan = {});

struct ListingEnd {
  bool log_nothing_processed = true;  // "Even one file was not processed." when processed is 0
  bool show_file_count = true;        // "%d File(s)" in the status bar
  // The delete worker finishes a date-group backup only when its log is wanted.
  bool date_group_needs_create_log = false;
};

// The common end: progress 100, the log file, the idle flag, the sort after a checking run (or
// one that began without rows) and the end message, the progress reset unless stopped, the
// status text, and the completion event.
void FinishListingRun(CSyncParam& param, std::int64_t processed, ListingEnd end = {});

}  // namespace kovalt
