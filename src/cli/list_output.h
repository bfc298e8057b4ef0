// The result list as a command prints it at the end of a run: through the set's display
// filter, as a table with the status lines, or as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "core/syncset/sync_set.h"

namespace kovalt::cli {

// Returns the indexes of the rows the list shows, in list order: every row that passes the
// set's display filter (filters 2 and 3 exist only for update lists).
std::vector<std::size_t> ShownRows(SyncSet& set);

struct ListFormat {
  bool json = false;
  bool sizes = false;
  std::int32_t size_mode = 0;  // SIZE_MODE
};

// Writes the shown rows: the table and "%d File(s)", "Process end"; or the JSON object.
void WriteList(std::ostream& out, const SyncSet& set, const std::vector<std::size_t>& shown,
               const ListFormat& format);

}  // namespace kovalt::cli
