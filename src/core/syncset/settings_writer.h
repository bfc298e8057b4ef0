// Writing a sync set as a settings file (.kvt) in the current format.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/syncset/settings_limits.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

struct SettingsWriteOptions {
  // The user chose to keep an edited result list; it is written only while the form's
  // list-edited flag is set.
  bool save_list = false;
  bool leave_date = false;  // bLeaveDate: keep the rows' time texts
  // Indexes of the rows the list shows, in display order; when absent, the rows that pass
  // the form's display filter, in array order.
  std::optional<std::vector<std::size_t>> shown_rows;
};

// Returns the bytes of the settings file for set. The caller pushes the form's values into
// the document first (PushFormIntoDoc); SaveSettingsFile does that itself.
std::string WriteSettings(const SyncSet& set, const SettingsWriteOptions& options);

// Pushes the form's values into the document and replaces the file at path with the
// settings file, atomically. Returns false and sets ec when it cannot be written; the old
// file is then unchanged. A saved list of more than kMaxSavedRows rows, or a file beyond
// kMaxSettingsFileBytes, is refused with std::errc::file_too_large.
bool SaveSettingsFile(const std::filesystem::path& path, SyncSet& set,
                      const SettingsWriteOptions& options, std::error_code& ec);

}  // namespace kovalt
