/*
 * Moves the backup settings between a sync set and the sheet's values. FillBackupSheet reads them
 * from the document and log settings. ChooseArchiveFolder edits the values in place.
 * ApplyBackupSheet writes them back into the sync set and the global settings.
 */
#include "core/archive/backup_sheet.h"

#include "core/log/log_settings.h"
#include "core/rows/gather.h"

namespace kovalt {

BackupSheetValues FillBackupSheet(const SyncSet& set) {
  BackupSheetValues values;
  values.archive_location_mode = set.doc.archive_location_mode;
  values.fixed_archive_folder = set.doc.fixed_archive_folder;
  values.archive_name_mode = set.doc.archive_name_mode;
  values.fixed_archive_name = set.doc.fixed_archive_name;
  values.backup_method = set.doc.backup_method;
  values.log_to_archive = LogToArchive(set.form.log_settings);
  values.archive_format = set.doc.archive_format;
  return values;
}

void ChooseArchiveFolder(BackupSheetValues& values, std::string_view folder) {
  values.fixed_archive_folder = folder;
  // The separator is appended only when missing, so "/data" and "/data/" both give "/data/", and
  // an empty choice gives the separator alone.
  if (values.fixed_archive_folder.empty() || values.fixed_archive_folder.back() != kPathSeparator) {
    values.fixed_archive_folder += kPathSeparator;
  }
  values.archive_location_mode = 2;
}

bool ApplyBackupSheet(const BackupSheetValues& values, SyncSet& set, GlobalSettings& settings,
                      SettingsStores& stores) {
  set.doc.archive_location_mode = values.archive_location_mode;
  set.doc.fixed_archive_folder = values.fixed_archive_folder;
  set.doc.archive_name_mode = values.archive_name_mode;
  set.doc.fixed_archive_name = values.fixed_archive_name;
  set.doc.backup_method = values.backup_method;
  SetLogSetting(set.form.log_settings, LogSettingPos::kCreateLog,
                values.log_to_archive ? '1' : '0');
  set.doc.archive_format = values.archive_format;
  settings.COMPRESSMODE = values.archive_format;
  // The ini write's result is only returned: the sync set already holds the values, and the lines
  // below still run when it fails.
  const bool stored = StoreSetting(settings, stores, "CABINET_OPTION", "COMPRESSMODE");
  // Compressed backup is switched on in both the document and the form on every apply, whatever
  // the stored result.
  set.doc.compressed_backup = 1;
  set.form.compressed_backup = 1;
  return stored;
}

}  // namespace kovalt
