// The folders an incremental delete removes after their files, in an order that removes
// every folder after the folders below it.
#pragma once

#include <string>
#include <vector>

#include "core/rows/gather.h"

namespace kovalt {

struct PendingFolder {
  int folder_number = 0;  // comparison folder
  CGather entry;
  // A list-driven run's folder row: its index and its log line so far.
  std::size_t list_row = 0;
  std::string log_line;
};

// Inserts folder into the list: a listed folder belongs to the group of the new one when its
// first path component is a prefix of the new folder's path; within a group only the number of
// components counts. The new folder goes before the first folder of its group that has no more
// components, or right after the deeper folders of its group when a folder outside the group
// follows them, or at the end.
void InsertPendingFolder(std::vector<PendingFolder>& list, PendingFolder folder);

}  // namespace kovalt
