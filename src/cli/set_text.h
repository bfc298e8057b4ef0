// A sync set as readable text for show: folders, filters, options, backup and log settings,
// and the saved result list when the file holds one.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/syncset/sync_set.h"

namespace kovalt::cli {

// Writes the set as lines of "label: value", labels as the desktop program names the values,
// then the saved list as a table (with the size columns when sizes is set).
void WriteSetText(std::ostream& out, const SyncSet& set, bool sizes, std::int32_t size_mode);

}  // namespace kovalt::cli
