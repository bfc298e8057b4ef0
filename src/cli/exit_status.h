// The exit statuses of kovalt-cli, which scripts and cron jobs test.
#pragma once

namespace kovalt::cli {

inline constexpr int kExitDone = 0;        // all done, or nothing to do
inline constexpr int kExitRowsFailed = 1;  // some rows failed or were skipped
inline constexpr int kExitUsage = 2;       // wrong usage or unreadable input
inline constexpr int kExitNotRun = 3;      // the run could not start, was refused or stopped

}  // namespace kovalt::cli
