// Opening a path as a sync set: a batch file goes to the batch runner, an archive becomes a
// new set with that archive as its only folder, anything else is read as a settings file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/syncset/settings_reader.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

struct OpenPathContext {
  // Receives a .kvs path; filled by the front end that runs batches.
  std::function<void(const std::filesystem::path&)> open_batch;
  std::int32_t archive_format = 0;  // COMPRESSMODE
  bool new_include_size = false;    // bNewIncludeSize
  SettingsReadOptions read_options;
};

enum class OpenOutcome {
  kHandedToBatch,   // no set: the batch hook has the path
  kNewFromArchive,  // a new, unsaved set over the archive
  kLoaded,          // the settings file was read
  kFailed,          // error holds the message naming the path
};

struct OpenPathResult {
  OpenOutcome outcome = OpenOutcome::kFailed;
  std::optional<SyncSet> set;  // pulled into its form values
  std::string title;
  bool show_saved_rows = false;  // the file's saved result list is to be shown
  std::string error;
};

// Returns what opening path gave: see OpenOutcome. The archive and settings extensions are
// matched without regard to case.
OpenPathResult OpenPath(const std::filesystem::path& path, const OpenPathContext& context);

}  // namespace kovalt
