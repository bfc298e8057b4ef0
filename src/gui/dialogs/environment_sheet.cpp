/*
 * Five-page sheet over one EnvironmentSheetValues taken from the settings and stores at
 * construction. Apply copies these opened values and lets each page write its fields in page
 * order. The result goes to ApplyEnvironmentSheet, and on refusal the sheet turns to the cabinet
 * page and returns false. CanLeavePage checks the typed cabinet size before that page can be left.
 */
#include "gui/dialogs/environment_sheet.h"

#include <QTabWidget>

#include "gui/dialogs/attr_option.h"
#include "gui/dialogs/cab_setting.h"
#include "gui/dialogs/opt_sort_set.h"
#include "gui/dialogs/qt_strings.h"
#include "gui/dialogs/system_set.h"
#include "gui/dialogs/trans_mode.h"

namespace kovalt::gui {

EnvironmentSheet::EnvironmentSheet(GlobalSettings& settings, SettingsStores& stores,
                                   Questioner& questioner, QWidget* parent)
    : PropertySheet("環境設定", parent),
      settings_(settings),
      stores_(stores),
      questioner_(questioner),
      opened_(FillEnvironmentSheet(settings, stores)) {
  setObjectName(QStringLiteral("32824"));
  system_ = new CSystemSet(this);
  attributes_ = new CAttrOption(this);
  transfer_ = new CTransMode(this);
  cabinet_ = new CCabSetting(this);
  list_view_ = new COptSortSet(this);
  AddPage(system_, "環境設定");
  AddPage(attributes_, "属性操作の詳細設定");
  AddPage(transfer_, "FTP接続の基本設定");
  AddPage(cabinet_, "CABINET設定");
  AddPage(list_view_, "リストビューの設定");
  system_->Load(opened_);
  attributes_->Load(opened_);
  transfer_->Load(opened_);
  cabinet_->Load(opened_);
  list_view_->Load(opened_);
}

bool EnvironmentSheet::Apply() {
  EnvironmentSheetValues values = opened_;
  system_->Save(values);
  attributes_->Save(values);
  transfer_->Save(values);
  cabinet_->Save(values);
  list_view_->Save(values);
  if (ApplyEnvironmentSheet(values, settings_, stores_, questioner_)) return true;
  Tabs()->setCurrentIndex(kCabinetPage);
  return false;
}

bool EnvironmentSheet::CanLeavePage(int index) {
  // Pages other than the cabinet are left freely; the cabinet page runs CheckMediaSize on the size
  // as typed, with its question going to questioner_.
  return index != kCabinetPage || CheckMediaSize(Utf8(cabinet_->MediaSizeText()), questioner_);
}

}  // namespace kovalt::gui
