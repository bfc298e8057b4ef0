// Reading a settings file (.kvt) into a sync set, including files of older versions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/syncset/settings_error.h"
#include "core/syncset/settings_limits.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

struct SettingsReadOptions {
  bool view_pos_save = false;  // VIEWPOSSAVE: restore the stored display filter
};

// Reads the items of a settings file into set, which holds the defaults of a new set. The
// folder and filter lists are replaced; values after the place where an older, shorter file
// ends keep what set held. Returns the error when the bytes cannot be read, which includes a
// file cut short of the items its version promises; set is then unchanged.
std::optional<SettingsError> ReadSettings(std::string_view bytes,
                                          const SettingsReadOptions& options, SyncSet& set);

// Reads the file at path into set as ReadSettings does. Only a regular file of at most
// kMaxSettingsFileBytes is read: a folder, FIFO or device, or a larger file, is refused
// without reading it (and without waiting on a FIFO). Returns nullopt on success, otherwise
// the message for the user, naming the file; set is then unchanged.
std::optional<std::string> LoadSettingsFile(const std::filesystem::path& path,
                                            const SettingsReadOptions& options, SyncSet& set);

}  // namespace kovalt
