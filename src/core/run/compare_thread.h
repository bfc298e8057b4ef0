// CompareThread: the worker of compare (kind 0) and synchronise (kind 1) runs, and the common
// end that every listing worker shares.
#pragma once

#include <cstdint>

#include "core/run/sync_param.h"

namespace kovalt {

// Runs a compare or synchronise on the calling thread (the run's worker): connects and scans
// every folder entry, pairs the base folder's entries with each checked comparison folder,
// registers a row per pair and ends with the common end. Returns 1 when the run could not
// start or a folder could not be connected (no end message then), else 0.
int CompareThread(CSyncParam& param);

// The common end of a listing run: progress 100, "Even one file was not processed." when
// processed is 0, the log file, the idle flag, the sort after a checking run or one that
// started without rows and the end message, the progress reset unless stopped, and the
// "%d File(s)" status. sort_second_direction is the form's sort direction.
void FinishListingRun(CSyncParam& param, std::int64_t processed, bool& sort_second_direction);

}  // namespace kovalt
