// CompareThread: the worker of compare (kind 0) and synchronise (kind 1) runs, and the common
// end that every listing worker shares.
#pragma once

#include "core/param/sync_param.h"
#include "core/run/listing_run.h"

namespace kovalt {

// Runs a compare or synchronise on the calling thread (the run's worker): connects and scans
// every folder entry, pairs the base folder's entries with each checked comparison folder,
// registers a row per pair and ends with the common end. Returns 1 when the run could not
// start or a folder could not be connected (no end message then), else 0. With keep, a run
// that went through leaves its listing there, handed over to the run that follows.
int CompareThread(CSyncParam& param, FolderListing* keep = nullptr);

}  // namespace kovalt
