// The scan phase every listing worker begins with: connect each folder entry and list it into
// its scan map.
#pragma once

#include <functional>
#include <vector>

#include "core/param/sync_param.h"
#include "core/scan/scan_map.h"

namespace kovalt {

// Connects every folder entry in order (opening the roots of local folders into param.roots and
// the targets into param.targets); kinds[i] receives the target kind of entry i (0: not
// connected). Refuses folder entries that contain one another in a run that changes files (a
// compare goes on after a warning) and stops at a ZIP archive in the way (CheckRunArchives).
// Returns false when the run must end at once.
bool ConnectAllFolders(CSyncParam& param, std::vector<int>& kinds);

// Connects every folder entry in order (opening the roots of local folders into param.roots),
// refuses folder entries that contain one another in a run that changes files (a compare goes
// on after a warning), stops at a ZIP archive in the way (CheckRunArchives), and lists each
// connected one into maps[i], leaving out the run's own archives (OwnArchiveExclusions; one
// log line names what was left out); kinds[i] receives its target kind. Local folders and archives of the comparison side are listed on
// helper threads while the base folder is listed on the calling thread, so that two trees are
// read at once; FTP folders are listed right after their connection on the calling thread.
// Each listing sees the case flag of its own entry; afterwards the flag is that of the entry
// connected last. before_scan, when given, runs before an entry is listed. Stops listing when
// the stop flag is set. Returns false when a connection failed, the folders overlap or an
// archive is in the way: the run must end at once.
bool ScanAllFolders(CSyncParam& param, std::vector<ScanMap>& maps, std::vector<int>& kinds,
                    const std::function<void(std::size_t, int)>& before_scan = {});

}  // namespace kovalt
