// The environment settings sheet (command 32824, "環境設定"): five pages over the global
// settings. OK stores them through the core's ApplyEnvironmentSheet; the cabinet page refuses
// to be left, and the sheet refuses OK, while its size is below 200 KB.
#pragma once

#include "core/app/environment_sheet.h"
#include "gui/dialogs/property_sheet.h"

namespace kovalt::gui {

class CSystemSet;
class CAttrOption;
class CTransMode;
class CCabSetting;
class COptSortSet;

class EnvironmentSheet : public PropertySheet {
 public:
  // Pages in this order: CSystemSet, CAttrOption, CTransMode, CCabSetting, COptSortSet.
  static constexpr int kCabinetPage = 3;

  // Opens over the held settings; OK writes them and their stores, questions go to
  // questioner (the size error, the data folder move).
  EnvironmentSheet(GlobalSettings& settings, SettingsStores& stores, Questioner& questioner,
                   QWidget* parent);

 protected:
  bool Apply() override;
  bool CanLeavePage(int index) override;

 private:
  GlobalSettings& settings_;
  SettingsStores& stores_;
  Questioner& questioner_;
  EnvironmentSheetValues opened_;
  CSystemSet* system_ = nullptr;
  CAttrOption* attributes_ = nullptr;
  CTransMode* transfer_ = nullptr;
  CCabSetting* cabinet_ = nullptr;
  COptSortSet* list_view_ = nullptr;
};

}  // namespace kovalt::gui
