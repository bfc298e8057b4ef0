// CDiffSheet, the comparison settings (command 32808, message 266 "比較方法の設定"): the local
// group, kept by the active sync set or globally, and the FTP group.
#pragma once

#include "core/app/compare_sheet.h"
#include "gui/dialogs/property_sheet.h"

namespace kovalt::gui {

class CDifferSet;
class CFtpDifSet;

class CDiffSheet : public PropertySheet {
 public:
  // set is the active sync set, or none when no settings window is open.
  CDiffSheet(GlobalSettings& settings, SettingsStores& stores, SyncSet* set, QWidget* parent);

  // True after an OK that changed the sync set: the caller marks its document modified.
  bool DocumentModified() const { return document_modified_; }

 protected:
  bool Apply() override;

 private:
  GlobalSettings& settings_;
  SettingsStores& stores_;
  SyncSet* set_;
  CompareSheetValues opened_;
  CDifferSet* local_ = nullptr;
  CFtpDifSet* ftp_ = nullptr;
  bool document_modified_ = false;
};

}  // namespace kovalt::gui
