// The run's own archives as places its scans leave out: the backup archive (by the name the
// run would give it in every place the location setting can choose, with either name mode and
// in either format, ZIP or LZH),
// its "-sav"/"-new" rotation files, with backup method 1 the date-group folders, and with
// location 2 the log files the run writes into the fixed archive folder. They are
// not files of the sync set: listed, a delete would remove every backup with them and a
// compare would copy them about.
#pragma once

#include <string>
#include <vector>

#include "core/param/scan_exclusions.h"

namespace kovalt {

struct CSyncParam;

// Returns one set of exclusions per folder entry of the connected run param (empty for
// entries that are not local folders or hold none of the places).
std::vector<ScanExclusions> OwnArchiveExclusions(const CSyncParam& param);

// Returns the run log line that names what the scans left out (full paths), or an empty text
// when nothing was.
std::string OwnArchivesLeftOutLine(const std::vector<ScanExclusions>& exclusions,
                                   const CSyncParam& param);

// The head of that line.
inline constexpr std::string_view kOwnArchivesLeftOutLog =
    "Left out of the scan as this run's own archives: ";

}  // namespace kovalt
