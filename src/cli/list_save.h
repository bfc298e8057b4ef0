// --save: the list a command left, stored in its settings file for the list commands.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_environment.h"
#include "core/syncset/sync_set.h"

namespace kovalt::cli {

// Stores the shown rows in the settings file as an edited list, as the desktop program does
// when the user keeps the list on saving. The time texts are kept whatever bLeaveDate says: a
// list run checks each row's entries against them before it acts. Returns the exit status.
int SaveList(const std::string& path, SyncSet& set, const std::vector<std::size_t>& shown,
             bool quiet, std::ostream& err);

}  // namespace kovalt::cli
