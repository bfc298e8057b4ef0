// The backup settings sheet's model: what it shows, the folder browser's choice, and its OK.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/archive/backup_sheet.h"
#include "support/temp_home.h"

namespace kovalt {
namespace {

// Position 2 of log_settings is the log-to-archive flag: "31000" shows it off, and applying with
// it on gives "31100". Choosing a folder adds a trailing '/' and switches the location mode to 2.
// Applying format 1 also turns on compressed backup in doc and form, and COMPRESSMODE in the
// settings and the ini. The data folder is created first so the ini can be written.
TEST(BackupSheet, OkStoresBothPagesTheLogFlagAndTheFormatAndSwitchesBackupOn) {
  test::TempHome home;
  SettingsStores stores;
  std::filesystem::create_directories(stores.Data().KovaltIni().parent_path());
  GlobalSettings settings;
  SyncSet set;
  set.form.log_settings = "31000";

  BackupSheetValues values = FillBackupSheet(set);
  EXPECT_EQ(values.archive_location_mode, 0);
  EXPECT_FALSE(values.log_to_archive);
  ChooseArchiveFolder(values, "/srv/backups");
  EXPECT_EQ(values.fixed_archive_folder, "/srv/backups/");
  EXPECT_EQ(values.archive_location_mode, 2);
  values.archive_name_mode = 1;
  values.fixed_archive_name = "nightly";
  values.backup_method = 1;
  values.log_to_archive = true;
  values.archive_format = 1;

  EXPECT_TRUE(ApplyBackupSheet(values, set, settings, stores));
  EXPECT_EQ(set.doc.archive_location_mode, 2);
  EXPECT_EQ(set.doc.fixed_archive_folder, "/srv/backups/");
  EXPECT_EQ(set.doc.archive_name_mode, 1);
  EXPECT_EQ(set.doc.fixed_archive_name, "nightly");
  EXPECT_EQ(set.doc.backup_method, 1);
  EXPECT_EQ(set.form.log_settings, "31100");
  EXPECT_EQ(set.doc.archive_format, 1);
  EXPECT_EQ(set.doc.compressed_backup, 1);
  EXPECT_EQ(set.form.compressed_backup, 1);
  EXPECT_EQ(settings.COMPRESSMODE, 1);
  EXPECT_EQ(stores.Ini().GetString("CABINET_OPTION", "COMPRESSMODE", ""), "1");
  EXPECT_EQ(FillBackupSheet(set).fixed_archive_name, "nightly");

  // Applying again with the log flag off puts position 2 back to '0'.
  values.log_to_archive = false;
  ApplyBackupSheet(values, set, settings, stores);
  EXPECT_EQ(set.form.log_settings, "31000");
}

}  // namespace
}  // namespace kovalt
