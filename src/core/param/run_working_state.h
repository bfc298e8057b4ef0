// The part of a run's aggregate that its threads fill in while they work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/param/regex_cache.h"
#include "core/rows/row_stamp_formatter.h"

namespace kovalt {

// What the run's threads find out while they work.
struct RunWorkingState {
  std::int64_t base_file_count = 0;
  int depth = 0;                 // the scan's current depth below the target root
  bool rows_existed = false;
  bool case_sensitive = false;   // the run-wide case flag, set per connected folder entry
  std::string recycle_prefix;    // "S-1-5-21" once set by the first scan
  RegexCache filter_regexes;     // compiled '^' file-name entries; cleared when a run starts
  RowStampFormatter stamps;      // the rows' time texts
  // Comparison folders an incremental delete left alone because the base listed nothing.
  int empty_base_guarded = 0;
  // Folders the scan could not list wholly (or entries it could not read), as full paths with
  // the reason: nothing at or below them was changed, and the run counts as failed.
  std::vector<std::string> unread_places;
  // Targets whose work could not be ended (an archive rewrite that failed), with the reason:
  // what the run wrote there did not arrive, and the run counts as failed.
  std::vector<std::string> unfinished_targets;
};

}  // namespace kovalt
