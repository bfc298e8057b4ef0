// The last touches a folder a synchronise wrote into is owed: its permission bits and its
// modification time, taken from the base folder's, set after everything inside it is written
// (writing inside a folder changes its time, and a folder made without owner write access
// could not be filled).
#pragma once

#include <time.h>

#include <string>

namespace kovalt {

struct FolderFinish {
  int folder_index = 0;        // the comparison folder entry
  std::string relative_path;   // without a leading separator
  timespec time{};             // the base folder's modification time
  int mode = -1;               // permission bits to set at the end; -1 keeps them
};

}  // namespace kovalt
