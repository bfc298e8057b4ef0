// The model behind the backup settings sheet ("圧縮ﾊﾞｯｸｱｯﾌﾟの設定"): the values its two pages
// show, the folder browser's choice, and what its OK stores. The dialog itself belongs to the
// desktop program.
#pragma once

#include <string>
#include <string_view>

#include "core/settings/global_settings.h"
#include "core/settings/settings_stores.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

// String 149, the sheet's title, and string 208, the folder browser's title.
inline constexpr std::string_view kBackupSheetTitle = "圧縮ﾊﾞｯｸｱｯﾌﾟの設定";
inline constexpr std::string_view kArchiveFolderBrowseTitle = "圧縮ファイル作成フォルダの指定";

struct BackupSheetValues {
  // Page 1 "圧縮ファイル場所の設定"
  int archive_location_mode = 0;     // radio 1036, 1037, 1038
  std::string fixed_archive_folder;  // edit 1021
  int archive_name_mode = 0;         // radio 1040, 1041
  std::string fixed_archive_name;    // edit 1022
  // Page 2 "圧縮バックアップの設定"
  int backup_method = 0;         // radio 1036, 1037
  bool log_to_archive = false;   // check 1039, the third character of the log settings
  int archive_format = 0;        // combo 1025: 0 "zip", 1 "lzh"
};

// Returns the values the sheet opens with, from the sync set.
BackupSheetValues FillBackupSheet(const SyncSet& set);

// The folder browser's choice (button 1093): the fixed archive folder becomes the chosen
// folder with a separator at its end, and the location mode becomes 2.
void ChooseArchiveFolder(BackupSheetValues& values, std::string_view folder);

// The sheet's OK: stores the page values into the sync set, the log-to-archive flag into the
// log settings ('1' or '0'), the archive format into the sync set and into kovalt.ini
// (CABINET_OPTION/COMPRESSMODE), and switches compressed backup on. The caller refreshes the
// form and marks the document modified. Returns false when kovalt.ini could not be written
// (the sync set holds the values regardless).
bool ApplyBackupSheet(const BackupSheetValues& values, SyncSet& set, GlobalSettings& settings,
                      SettingsStores& stores);

}  // namespace kovalt
