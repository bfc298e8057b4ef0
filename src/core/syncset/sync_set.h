// The sync set: the document half (folders, filter lists, result rows, stored values) and the
// option values of its main form, as plain data shared by the desktop program and the CLI.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/rows/compare_block.h"
#include "core/rows/result_row.h"
#include "core/syncset/chk_string.h"
#include "core/syncset/row_index.h"

namespace kovalt {

// The document half.
struct CKovaltDoc {
  // archive_format is the COMPRESSMODE value of kovalt.ini at construction.
  explicit CKovaltDoc(std::int32_t archive_format_value = 0)
      : archive_format(archive_format_value) {}

  std::vector<CChkString> folders;  // entry 0 the base folder, then the comparison folders
  std::vector<std::string> ext_only;
  std::vector<std::string> ext_except;
  std::vector<std::string> name_only;
  std::vector<std::string> name_except;
  std::vector<std::string> folder_name_only;
  std::vector<std::string> folder_name_except;
  std::vector<CResultRow> rows;
  RowIndex row_index;
  std::int32_t include_subfolders = 0;  // サブフォルダも対象にする
  std::int32_t duplicate_copy = 1;      // 複製コピー
  std::int32_t compressed_backup = 0;   // 圧縮バックアップ
  std::string backup_summary;
  std::int32_t archive_location_mode = 0;  // 0 comparison folder, 1 base folder, 2 fixed
  std::string fixed_archive_folder;
  std::int32_t archive_name_mode = 0;  // 0 name of the base folder, 1 fixed name
  std::string fixed_archive_name;
  std::int32_t backup_method = 0;  // 0 add to the archive, 1 group by run date
  std::int32_t create_log = 0;
  bool saved_list_loaded = false;  // the last read brought a saved result list
  std::int32_t archive_format;     // not stored in the settings file

  bool operator==(const CKovaltDoc&) const = default;
};

inline constexpr std::size_t kResultColumnCount = 7;
inline constexpr char kDefaultLogSettings[] = "30000";
inline constexpr std::uint32_t kOptDuplicateCopy = 1u << 0;
inline constexpr std::uint32_t kOptOverwrite = 1u << 1;
inline constexpr std::uint32_t kOptSubfolders = 1u << 4;

// The option values of the main form that belong to the sync set.
struct FormValues {
  std::int32_t extension_mode = 0;  // 0 all, 1 only the listed, 2 all but the listed
  std::int32_t file_name_mode = 0;
  std::int32_t folder_name_mode = 0;
  std::int32_t subfolder_operation = 0;  // サブフォルダ操作
  std::int32_t attribute_operation = 0;  // 属性操作
  std::int32_t display_filter = 0;       // 0 all rows, 1 actions, 2 missing, 3 newer
  std::int32_t acl_copy = 0;
  std::int32_t folder_check_boxes = 0;
  std::int32_t size_column = 1;
  // Zero until the list controls have sized their columns for the first time.
  std::array<std::int32_t, kResultColumnCount> result_column_widths{};
  std::int32_t folder_column_width = 0;
  std::string log_settings = kDefaultLogSettings;  // five digits, see the operation log
  std::string fixed_log_name;
  CompareBlock compare;
  std::int32_t list_edited = 0;
  std::int32_t list_kind = kListNone;
  std::uint32_t option_flags = kOptDuplicateCopy | kOptOverwrite;
  // Mirrors of document values while the form is shown.
  std::int32_t include_subfolders = 0;
  std::int32_t duplicate_copy = 1;
  std::int32_t compressed_backup = 0;
  std::string backup_summary;

  bool operator==(const FormValues&) const = default;
};

struct SyncSet {
  explicit SyncSet(std::int32_t archive_format = 0) : doc(archive_format) {}

  CKovaltDoc doc;
  FormValues form;

  bool operator==(const SyncSet&) const = default;
};

// Returns a new, empty sync set: archive_format is COMPRESSMODE, new_include_size the global
// bNewIncludeSize setting.
SyncSet NewSyncSet(std::int32_t archive_format, bool new_include_size);

// Copies the form's mirrors (compressed backup, backup summary, include subfolders, duplicate
// copy) into the document; done before a settings file is written.
void PushFormIntoDoc(SyncSet& set);

// Copies the document's values into the form after a load or creation. Returns true when a
// saved result list was loaded and should be shown now; the document's flag is then cleared.
bool PullDocIntoForm(SyncSet& set);

// Returns the option flags a run carries: duplicate copy, overwrite (always), subfolders.
std::uint32_t ComputeOptionFlags(const FormValues& form);

// Rebuilds the row lookup from the rows and their folder letters and relative paths.
void RebuildRowIndex(CKovaltDoc& doc);

}  // namespace kovalt
