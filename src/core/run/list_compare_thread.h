// ListCompareThread: the worker of the list compare (run kind 4). It looks every listed row's
// two entries up where they live, without listing the folders, and refreshes the row: an update
// list's pair is classified again, a delete list's entry is checked again. A file that has
// gone becomes missing. Nothing is changed on disk and no log file is written.
#pragma once

#include "core/param/sync_param.h"

namespace kovalt {

// Runs the list compare on the calling thread. Returns 1 when the run could not start (no rows,
// a folder entry that cannot be used), else 0.
int ListCompareThread(CSyncParam& param);

}  // namespace kovalt
