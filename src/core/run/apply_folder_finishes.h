// Reading and applying the last touches of the folders a synchronise wrote into.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/param/folder_finish.h"

namespace kovalt {

struct CSyncParam;

// Reads what a folder made or written into at comparison folder folder_index, relative path
// relative (no leading separator), must end with, from the base folder of the same path below
// base_root. Returns false when the base folder cannot be examined (nothing is then finished).
// keep_mode leaves the permission bits alone (a folder that was there before the run). status,
// when given, receives the base folder's status (for its owner).
bool ReadFolderFinish(int base_root, int folder_index, const std::string& relative,
                      bool keep_mode, FolderFinish& finish, struct stat* status = nullptr);

// Applies the finishes, deepest folders first, below the comparison roots of the run (or the
// folders the comparison addresses name, for a run without roots).
void ApplyFolderFinishes(std::vector<FolderFinish> finishes, CSyncParam& param);

}  // namespace kovalt
