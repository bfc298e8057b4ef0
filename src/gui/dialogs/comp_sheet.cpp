#include "gui/dialogs/comp_sheet.h"

#include "gui/dialogs/comp_atr.h"
#include "gui/dialogs/compress_setting.h"

namespace kovalt::gui {

CCompSheet::CCompSheet(SyncSet& set, GlobalSettings& settings, SettingsStores& stores,
                       QWidget* parent)
    : PropertySheet(kBackupSheetTitle, parent),
      set_(set),
      settings_(settings),
      stores_(stores),
      opened_(FillBackupSheet(set)) {
  setObjectName(QStringLiteral("32793"));
  place_ = new CCompressSetting(this);
  method_ = new CCompAtr(this);
  AddPage(place_, "圧縮ファイル場所の設定");
  AddPage(method_, "圧縮バックアップの設定");
  place_->Load(opened_);
  method_->Load(opened_);
}

bool CCompSheet::Apply() {
  BackupSheetValues values = opened_;
  place_->Save(values);
  method_->Save(values);
  // A kovalt.ini that cannot be written loses only the default of new sets; nothing to say.
  ApplyBackupSheet(values, set_, settings_, stores_);
  return true;
}

}  // namespace kovalt::gui
