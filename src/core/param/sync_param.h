// CSyncParam: the run's aggregate handed to a worker, made of its parts: the run context, the
// options snapshot, the working state and the options of each back end. Filled by
// FillSyncParam at the start of every run.
#pragma once

#include "core/param/back_end_options.h"
#include "core/param/run_context.h"
#include "core/param/run_options.h"
#include "core/param/run_working_state.h"
#include "core/rows/result_row.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

// Run kinds.
inline constexpr int kRunCompare = 0;
inline constexpr int kRunSynchronise = 1;
inline constexpr int kRunDeleteCheck = 2;
inline constexpr int kRunIncrementalDelete = 3;
inline constexpr int kRunListCompare = 4;
inline constexpr int kRunListSync = 5;
inline constexpr int kRunFtpClose = 12;

// CSyncParam: the run's aggregate, handed to a worker and copied into its helper threads.
struct CSyncParam : RunContext, RunOptions, RunWorkingState {
  BackEndRunOptions back_ends;
};

}  // namespace kovalt
