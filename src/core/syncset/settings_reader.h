// Reading a settings file (.kvt) into a sync set, including files of older versions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/syncset/settings_error.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

struct SettingsReadOptions {
  bool view_pos_save = false;  // VIEWPOSSAVE: restore the stored display filter
};

// Reads the items of a settings file into set, which holds the defaults of a new set. The
// folder and filter lists are replaced; values after the place where an older or cut file
// ends keep what set held. Returns the error when the bytes cannot be read; set is then
// unchanged.
std::optional<SettingsError> ReadSettings(std::string_view bytes,
                                          const SettingsReadOptions& options, SyncSet& set);

// Reads the file at path into set as ReadSettings does. Returns nullopt on success, otherwise
// the message for the user, naming the file; set is then unchanged.
std::optional<std::string> LoadSettingsFile(const std::filesystem::path& path,
                                            const SettingsReadOptions& options, SyncSet& set);

}  // namespace kovalt
