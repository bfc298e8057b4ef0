// CCompSheet, the backup settings (command 32793, string 149 "圧縮ﾊﾞｯｸｱｯﾌﾟの設定") of one sync
// set: where the backup archive goes and how backups are added.
#pragma once

#include "core/archive/backup_sheet.h"
#include "gui/dialogs/property_sheet.h"

namespace kovalt::gui {

class CCompressSetting;
class CCompAtr;

class CCompSheet : public PropertySheet {
 public:
  // OK stores into set (and COMPRESSMODE into kovalt.ini) and switches compressed backup on;
  // the caller then refreshes the form from the set and marks its document modified.
  CCompSheet(SyncSet& set, GlobalSettings& settings, SettingsStores& stores, QWidget* parent);

 protected:
  bool Apply() override;

 private:
  SyncSet& set_;
  GlobalSettings& settings_;
  SettingsStores& stores_;
  BackupSheetValues opened_;
  CCompressSetting* place_ = nullptr;
  CCompAtr* method_ = nullptr;
};

}  // namespace kovalt::gui
