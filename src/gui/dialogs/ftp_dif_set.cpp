/*
 * Builds the FTP comparison page as a vertical stack: a CompareMethodBox followed by two
 * checkboxes. Load and Save copy the same three fields of CompareSheetValues (ftp, ThinkCharLarge
 * and ForceSmallCopy) to and from these controls.
 */
#include "gui/dialogs/ftp_dif_set.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "gui/dialogs/compare_method_box.h"
#include "gui/dialogs/controls.h"

namespace kovalt::gui {

CFtpDifSet::CFtpDifSet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("147"));
  auto* layout = new QVBoxLayout(this);
  method_ = new CompareMethodBox("ファイルサイズでHashチェックしない例外を設ける。",
                                 kFtpLimitTexts, this);
  layout->addWidget(method_);
  case_sensitive_ = NewCheck(this, 1061, "ファイル名の大文字と小文字を区別して比較する。");
  lower_case_ = NewCheck(this, 1062, "転送先がＦＴＰの場合はファイル名を小文字に変換する。");
  layout->addWidget(case_sensitive_);
  layout->addWidget(lower_case_);
  // The stretch keeps the controls packed at the top of the tab.
  layout->addStretch(1);
}

void CFtpDifSet::Load(const CompareSheetValues& v) {
  method_->Load(v.ftp);
  case_sensitive_->setChecked(v.ThinkCharLarge);
  lower_case_->setChecked(v.ForceSmallCopy);
}

void CFtpDifSet::Save(CompareSheetValues& v) const {
  v.ftp = method_->Values();
  v.ThinkCharLarge = case_sensitive_->isChecked();
  v.ForceSmallCopy = lower_case_->isChecked();
}

}  // namespace kovalt::gui
