// Fill: prepares a run context from the sync set and the global settings at the start of
// every run.
#pragma once

#include <ctime>

#include "core/param/sync_param.h"
#include "core/settings/data_folder.h"
#include "core/settings/global_settings.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

// Fills param for a new run of set: the form's option values, the document's data, the global
// settings the run reads, the comparison settings (the sync set's own local group when it is
// embedded, else the global one), the data and log folders and the start time now. Clears the
// pending rows, the working state and the run log text: each run's log holds its own lines.
// The execute flag is left to the caller. Returns nothing; it cannot fail.
void FillSyncParam(CSyncParam& param, SyncSet& set, const GlobalSettings& settings,
                   const DataPaths& data, std::time_t now);

// Returns the comparison settings a run of this form uses.
CompareSettings RunCompareSettings(const FormValues& form, const GlobalSettings& settings);

}  // namespace kovalt
