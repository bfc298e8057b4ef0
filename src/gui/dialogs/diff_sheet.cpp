/*
 * Two comparison pages share one CompareSheetValues filled at construction. Apply starts from
 * those opened values, lets each page overwrite its part, and records whether ApplyCompareSheet
 * reports a change to the sync set.
 */
#include "gui/dialogs/diff_sheet.h"

#include "gui/dialogs/differ_set.h"
#include "gui/dialogs/ftp_dif_set.h"

namespace kovalt::gui {

CDiffSheet::CDiffSheet(GlobalSettings& settings, SettingsStores& stores, SyncSet* set,
                       QWidget* parent)
    : PropertySheet(kCompareSheetTitle, parent),
      settings_(settings),
      stores_(stores),
      set_(set),
      opened_(FillCompareSheet(settings, set)) {
  setObjectName(QStringLiteral("32808"));
  // The local page can embed the setting only when a sync set is given.
  local_ = new CDifferSet(set != nullptr, this);
  ftp_ = new CFtpDifSet(this);
  AddPage(local_, "ローカルまたはネットワークドライブの比較方法の設定");
  AddPage(ftp_, "FTP接続での比較方法の設定");
  local_->Load(opened_);
  ftp_->Load(opened_);
}

bool CDiffSheet::Apply() {
  CompareSheetValues values = opened_;
  local_->Save(values);
  ftp_->Save(values);
  document_modified_ = ApplyCompareSheet(values, settings_, stores_, set_);
  return true;
}

}  // namespace kovalt::gui
