// PoolFname: lists one folder target through its back end, the recycle-bin, path-length and
// depth guards and the three name filters, into a scan map.
//
// The walk touches no shared state but its run context and the map it fills: two targets can
// be listed on two threads with two contexts (the stop flag they share is atomic).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/param/scan_exclusions.h"
#include "core/scan/scan_map.h"
#include "core/syncset/chk_string.h"

namespace kovalt {

struct CSyncParam;

// The depth below which the walk does not ask whether to go on.
inline constexpr int kScanDepthLimit = 100;

// Lists the directory of a connected folder entry whose search address the entry holds, and
// every subfolder below it that the filters admit, into map. nest is the nest state (0 at the
// root) and relative_path the directory's path relative to the target's root (empty at the
// root; "/sub" below it). Returns the number of records added here and below (a record that
// replaced an equal key counts too).
std::int64_t PoolFname(ScanMap& map, const CChkString& entry, int nest,
                       std::string_view relative_path, CSyncParam& param);

// Lists a connected folder entry from its root as a run does: resets the depth counter and
// the progress ceiling, sets the recycle-bin prefix when the run has none yet, and calls
// PoolFname with nest state 0 and an empty relative path. root_fd is the run's open root of a
// local folder entry (-1 for a comparison folder not made yet, which lists as empty); without
// it the entry is opened by its address. Returns its count. A folder that cannot be listed
// wholly is noted in the map as unread (ScanMap::UnreadPlaces) and logged. exclusions, when
// given, name what the walk leaves out (and notes there when met).
std::int64_t ScanFolderTarget(ScanMap& map, const CChkString& entry, CSyncParam& param,
                              std::optional<int> root_fd = std::nullopt,
                              ScanExclusions* exclusions = nullptr);

// Compiles the '^' entries of the file-names-only list into the run's pattern cache and reports
// those that do not compile, once. Scans that run on copies of the context afterwards find
// them ready and report nothing again.
void PrepareScanFilters(CSyncParam& param);

}  // namespace kovalt
