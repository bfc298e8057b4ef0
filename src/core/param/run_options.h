// The part of a run's aggregate that holds the options it was started with.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/syncset/sync_set.h"

namespace kovalt {

// The local and FTP comparison settings a run uses.
struct CompareSettings {
  std::int32_t method = 0;
  std::int32_t difidx = 2;
  std::uint8_t exception = 1;
  std::int32_t limit_index = 2;
  std::int32_t ftp_method = 0;
  std::uint8_t ftp_exception = 1;
  std::int32_t ftp_limit_index = 2;
  std::uint8_t think_char_large = 1;  // ThinkCharLarge
  std::uint8_t force_small_copy = 0;  // ForceSmallCopy
};

// The snapshot of the sync set's form and of the global settings the run reads.
struct RunOptions {
  std::int32_t extension_mode = 0;
  std::int32_t file_name_mode = 0;
  std::int32_t folder_name_mode = 0;
  bool owned = false;
  std::int32_t compressed_backup = 0;
  bool list_mode = false;
  std::int32_t execute = 0;
  std::int32_t include_subfolders = 0;
  std::uint32_t option_flags = kOptDuplicateCopy | kOptOverwrite;
  std::uint8_t attribute_operation = 0;
  std::int32_t attribute_handling = 2;  // ATTRIBUTE
  std::int32_t archive_location_mode = 0;
  std::string fixed_archive_folder;
  std::int32_t archive_name_mode = 0;
  std::string fixed_archive_name;
  std::int32_t backup_method = 0;
  std::int32_t create_log = 0;
  std::int32_t archive_format = 0;
  std::time_t start_time = 0;
  std::string log_settings = kDefaultLogSettings;
  std::string fixed_log_name;
  std::int32_t sort_after_run = -1;  // EXECSORT
  bool sort_second_direction = false;  // the list's sort direction, kept by the sort after a run
  CompareSettings compare;
  std::int32_t list_kind = kListUpdate;
  bool confirm = true;
  bool subfolder_delete_check = false;  // bSubfolderDelchk: ask before removing a folder
  std::int32_t fsync = 0;  // FSYNC: copies are flushed to disk before they count as done
  std::int32_t strict_drive_check = 1;  // STRICT
  std::int32_t size_mode = 0;           // SIZE_MODE, for texts of sizes
  std::int32_t file_name_sort = 0;      // FILE_NAME
  std::filesystem::path data_folder;
  std::filesystem::path log_folder;
};

}  // namespace kovalt
