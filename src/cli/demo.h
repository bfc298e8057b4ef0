// The built-in demonstration: a small base and comparison folder pair in a private temporary
// folder, compared, synchronised and compared again by the real engine.
#pragma once

#include <ostream>

namespace kovalt::cli {

// Builds the demo folders, runs compare, sync and compare over them as the commands do,
// printing each list to out. Returns the exit status: 0 when the second compare finds
// nothing left to copy.
int RunDemo(std::ostream& out, std::ostream& err);

}  // namespace kovalt::cli
