/*
 * Builds the shared comparison controls: four method radios with group ids 0 to 3, a
 * size-exception check, and a limit drop-down filled from the caller's texts that is enabled only
 * while the check is on. Load keeps the whole group, so Values starts from it and overwrites only
 * what the controls hold.
 */
#include "gui/dialogs/compare_method_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

CompareMethodBox::CompareMethodBox(std::string_view exception_text,
                                   std::span<const std::string_view> limits, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  method_ = new QButtonGroup(this);
  const char* methods[] = {
      "すべてのファイルをタイムスタンプで比較する。",
      "タイムスタンプとサイズで比較を行う",
      "タイムスタンプとサイズが同じ場合はSHA(Hash)チェックも行う",
      "すべてのファイルでSHA(Hash)チェックを行う",
  };
  // Control numbers are 1036 plus the method, so method 3 is control 1039.
  for (int method = 0; method < 4; ++method) {
    layout->addWidget(NewRadio(this, method_, 1036 + method, method, methods[method]));
  }
  exception_ = NewCheck(this, 1045, exception_text);
  layout->addWidget(exception_);
  auto* limit_row = new QHBoxLayout;
  limit_ = new QComboBox(this);
  limit_->setObjectName(QStringLiteral("1046"));
  for (std::string_view limit : limits) limit_->addItem(QtText(limit));
  limit_row->addSpacing(20);
  limit_row->addWidget(limit_);
  limit_row->addWidget(new QLabel(QStringLiteral("バイト以上のファイルはチェックしない。"), this));
  limit_row->addStretch(1);
  layout->addLayout(limit_row);
  // Load also sets the enabled state directly, because setChecked to an unchanged state emits no
  // toggled signal.
  connect(exception_, &QCheckBox::toggled, limit_, &QComboBox::setEnabled);
}

void CompareMethodBox::Load(const CompareGroupValues& values) {
  loaded_ = values;
  CheckRadio(method_, values.method);
  exception_->setChecked(values.exception);
  limit_->setEnabled(values.exception);
  // An index outside the list, such as -1 or the count, selects nothing.
  limit_->setCurrentIndex(values.limit_index >= 0 && values.limit_index < limit_->count()
                              ? values.limit_index
                              : -1);
}

CompareGroupValues CompareMethodBox::Values() const {
  CompareGroupValues values = loaded_;
  values.method = CheckedRadio(method_, loaded_.method);
  values.exception = exception_->isChecked();
  // Index -1, meaning nothing is chosen, keeps the loaded limit_index.
  if (limit_->currentIndex() >= 0) values.limit_index = limit_->currentIndex();
  return values;
}

}  // namespace kovalt::gui
