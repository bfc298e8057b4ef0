// Starting runs from a main form: the interactive commands and the batch entry.
#pragma once

#include <ctime>
#include <functional>
#include <memory>

#include "core/app/data_folder.h"
#include "core/app/global_settings.h"
#include "core/run/completion_event.h"
#include "core/run/run_worker.h"
#include "core/run/sync_param.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

inline constexpr std::string_view kSystemErrorText = "system error occurred.";

// What a front end needs from a run start.
enum class RunStartResult {
  kStarted,     // the worker runs; the front end switches its display filter mode
  kRefused,     // a confirmation was answered with Cancel, or the settings refuse the run
                // (the front end was told why)
  kNotStarted,  // the thread could not be made ("system error occurred.")
  kUnsupported, // the run kind is not available here
};

// Starts an interactive run of kind 0 (compare), 1 (synchronise), 2 (delete check) or 3
// (incremental delete) on the form's embedded context: sets the list kind, fills the context,
// sets the execute flag, refuses settings no run may go ahead with (ArchivePlaceRefusal),
// asks the confirmation of kinds 1 and 3 (unless bNoConfirm), starts
// the worker, then clears the stop flag and the list-edited flag. after, when given, is called
// on the worker thread once the worker has returned. The context must outlive the worker (the
// main form owns both).
RunStartResult StartInteractiveRun(int kind, SyncSet& set, CSyncParam& param,
                                   const GlobalSettings& settings, const DataPaths& data,
                                   RunWorker& worker, std::time_t now = std::time(nullptr),
                                   std::function<void()> after = {});

}  // namespace kovalt
