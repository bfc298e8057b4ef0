// The help text of kovalt-cli.
#pragma once

#include <ostream>

namespace kovalt::cli {

// Writes the usage: commands, options, set options (from their table) and exit statuses.
void WriteUsage(std::ostream& out);

}  // namespace kovalt::cli
