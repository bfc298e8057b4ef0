// The two process-wide flags shared by every main form and every worker: the stop request and
// the idle state. They are the only global state of the program.
#pragma once

#include <atomic>

namespace kovalt {

// Non-zero asks every running worker to stop at its next check. Set by the stop command.
inline std::atomic<int> g_bStop{0};

// 1 while no worker runs; a worker sets 0 on entry and 1 before its end.
inline std::atomic<int> g_bIdle{1};

}  // namespace kovalt
