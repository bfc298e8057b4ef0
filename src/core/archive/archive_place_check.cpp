/*
 * Refuses a run only when it executes with compressed backup on and location mode 2 has a fixed
 * folder that is empty or all spaces.
 */
#include "core/archive/archive_place_check.h"

#include <algorithm>

#include "core/param/sync_param.h"

namespace kovalt {

std::string_view ArchivePlaceRefusal(const CSyncParam& param) {
  if (param.execute == 0 || param.compressed_backup == 0) return {};
  const std::string& folder = param.fixed_archive_folder;
  const bool blank = std::all_of(folder.begin(), folder.end(), [](char c) { return c == ' '; });
  if (param.archive_location_mode == 2 && blank) return kFixedArchiveFolderEmptyText;
  return {};
}

}  // namespace kovalt
