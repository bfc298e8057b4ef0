#include "gui/dialogs/differ_set.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "gui/dialogs/compare_method_box.h"
#include "gui/dialogs/controls.h"

namespace kovalt::gui {

// Local comparison page: a CompareMethodBox over the local group of CompareSheetValues, plus check
// 1061 for embedded, disabled when no set can hold the setting.
CDifferSet::CDifferSet(bool can_embed, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("143"));
  auto* layout = new QVBoxLayout(this);
  method_ = new CompareMethodBox("ファイルサイズでSHAチェックしない例外を設ける。",
                                 kLocalLimitTexts, this);
  layout->addWidget(method_);
  embedded_ = NewCheck(this, 1061, "上記設定をkvtセットファイルに埋めこむ。");
  // A disabled check still loads and saves embedded unchanged.
  embedded_->setEnabled(can_embed);
  layout->addWidget(embedded_);
  layout->addStretch(1);
}

void CDifferSet::Load(const CompareSheetValues& v) {
  method_->Load(v.local);
  embedded_->setChecked(v.embedded);
}

void CDifferSet::Save(CompareSheetValues& v) const {
  v.local = method_->Values();
  v.embedded = embedded_->isChecked();
}

}  // namespace kovalt::gui
