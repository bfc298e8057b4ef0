// The frame shared by the listing workers (compare and delete): the scan phase at the start
// and the common end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/param/sync_param.h"
#include "core/scan/scan_map.h"

namespace kovalt {

// The folders a listing run read: a scan map and a target kind per folder entry. A
// synchronise hands them to the incremental delete that follows it over the same folders,
// which then does not list the trees a second time: its targets are the comparison entries
// the base lacks, and a synchronise only adds entries the base has.
struct FolderListing {
  std::vector<ScanMap> maps;
  std::vector<int> kinds;
  bool case_sensitive = false;       // the run-wide case flag as the listing left it
  std::shared_ptr<RunRoots> roots;   // the open roots the listing was read from
  std::vector<ConnectedTarget> targets;  // the targets of the entries it listed
  std::int64_t base_file_count = 0;
  bool handed_over = false;          // set: the next run uses the listing as it stands
  // The run that made the listing began with an empty list: the list holds its rows only.
  bool list_holds_its_rows_only = false;
};

// Starts a listing run: marks the process busy, shows "データ収集中", starts the run's progress
// (param.progress; a delete run's pairs are the comparison entries), connects and lists every
// folder (ScanAllFolders)
// unless the listing was handed over, then empties the rows of a checking run and the row
// index and notes whether rows existed. before_scan, when given, runs before each entry is
// listed (for a handed-over listing, once per listed entry). Returns false, with the process
// idle again, when there is nothing to run or a folder could not be connected: the worker
// then ends with 1 and no end message.
bool BeginListingRun(CSyncParam& param, bool delete_run, FolderListing& listing,
                     const std::function<void(std::size_t, int)>& before_scan = {});

struct ListingEnd {
  bool log_nothing_processed = true;  // "Even one file was not processed." when processed is 0
  bool show_file_count = true;        // "%d File(s)" in the status bar
  // The delete worker finishes a date-group backup only when its log is wanted.
  bool date_group_needs_create_log = false;
};

// The end steps every run that changes files shares: finishes the date group of a date-group
// backup (its log goes inside the group) or writes the log file when wanted, then runs the
// archive step (param.release_archives) and adds what it says to the log file written.
void WriteLogAndReleaseArchives(CSyncParam& param, bool date_group);

// The common end: progress 100 (the run's figures too unless it was stopped), the log file, the run's archive step (param.release_archives,
// whose lines are added to the log file too), the idle flag, the sort after a checking run (or
// one that began without rows) and the end message, the progress reset unless stopped, the
// status text, and the completion event.
void FinishListingRun(CSyncParam& param, std::int64_t processed, ListingEnd end = {});

}  // namespace kovalt
