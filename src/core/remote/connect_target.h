// ConnectTarget: decides what kind of target a folder entry names, connects it where it needs
// a connection, and rewrites its address into the form the scan and the copy use.
#pragma once

#include <string>
#include <vector>

#include "core/syncset/chk_string.h"

namespace kovalt {

struct CSyncParam;

// Connects folder entry `entry` (entry_index 0 for the base folder, 1.. for comparison
// folders; folder_list the run's folder list). Returns the target kind: 0 for an unchecked
// entry (nothing is done, the address is untouched); 1 for a local folder and 2 for a share
// path, plus 0x10, 0x20 or 0x30 when the address names an LZH, CAB or ZIP archive; -1 when the
// entry cannot be used, after the front end has shown why (share paths and LAN profiles have
// no back end yet and are refused; a file named like a cabinet that is none is refused with the
// "File Format" box; an LZH archive that cannot be read whole, or a missing base archive, is
// refused too). CAB and LZH archives are reached through their targets alone. On success the
// entry holds the
// search address ("/data/*.*" for a folder, the file's own path for an archive), the run-wide
// case flag is set (local names differ by case), and a local folder's root is open in the
// run's roots (a missing comparison folder is noted there, to be made when first needed).
// home_directory is the run's remote start directory, kept for the FTP targets.
int ConnectTarget(int entry_index, std::vector<CChkString>& folder_list, CChkString& entry,
                  std::string& home_directory, CSyncParam& param);

}  // namespace kovalt
