// The folders a copy needs below a local comparison folder: the comparison folder
// itself and the folder chain of one entry's relative path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/param/folder_finish.h"
#include "core/rows/gather.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

struct CSyncParam;

// Log line of the event file when the comparison folder cannot be made; the folder follows.
inline constexpr std::string_view kRecheckBaseFolderEvent =
    "Please ReCheck BaseFolder exist Error: ";

// Returns the folder a comparison folder address names ("/data/*.*", "/data/" and "/data" all
// give "/data"; the root stays "/").
std::string TargetFolderPath(std::string_view folder_address);

// PrepareTargetPath for local folders: walks the relative path of destination below the
// comparison folder one folder at a time and creates each missing folder when subfolder
// operation is on; for a folder record the last component is such a folder too. The walk
// starts at the run's open root of the comparison folder (destination.folder_index; made
// first when it is missing and may be made) and enters every folder without following links,
// so a link planted or swapped into the destination tree never leads a copy outside it.
// Callers without a run's roots (or a destination without an entry number) start at the folder
// destination_folder names. When the root cannot be had, kRecheckBaseFolderEvent goes to the
// event file. A new folder gets the base folder's permission bits and owner at once; its
// finish (time, and bits the owner needed widened) is appended to finishes when given. For a
// file, parent (when given) receives the open folder that holds it. Returns 1 ready, 0
// failure (a folder could not be made or entered, a file or link is in the way, a hostile
// path), -1 when an intermediate folder is missing and may not be created; root_failed (when
// given) is set when the comparison folder itself could not be had.
int PrepareTargetPath(std::string_view destination_folder, const CGather& destination,
                      CSyncParam& param, fs::UniqueFd* parent = nullptr,
                      std::vector<FolderFinish>* finishes = nullptr,
                      bool* root_failed = nullptr);

}  // namespace kovalt
