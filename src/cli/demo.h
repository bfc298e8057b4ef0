// The built-in demonstration: a small base and comparison folder pair in a private temporary
// folder, and what a synchronisation would do with it.
#pragma once

#include <ostream>

namespace kovalt::cli {

// Builds the demo folders, prints the planned actions to out and returns the exit status.
int RunDemo(std::ostream& out);

}  // namespace kovalt::cli
