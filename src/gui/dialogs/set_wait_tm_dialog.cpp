/*
 * A modal dialog that edits a pause length in milliseconds: it shows the given value selected in a
 * digits-only field and reads it back as a non-negative integer.
 */
#include "gui/dialogs/set_wait_tm_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/batch/batch_number.h"
#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"
#include "gui/multi_set_texts.h"

namespace kovalt::gui {

CSetWaitTmDlg::CSetWaitTmDlg(int milliseconds, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("338"));
  setWindowTitle(QtText(text::kWaitTitle));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  edit_ = NewEdit(this, 1019, 9);
  // The validator limits input to 0 through 999999999, which keeps the typed value inside an int.
  edit_->setValidator(new QIntValidator(0, 999999999, edit_));
  edit_->setText(QString::number(milliseconds));
  edit_->selectAll();
  row->addWidget(edit_, 1);
  row->addWidget(new QLabel(QtText(text::kWaitUnit), this));
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QtText(text::kCancel));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSetWaitTmDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSetWaitTmDlg::reject);
  setMinimumWidth(260);
}

// Only the field's leading number is read, so "1500" gives 1500. A negative result from the parser
// is clamped to 0.
int CSetWaitTmDlg::Milliseconds() const {
  const std::int32_t value = ReadLeadingNumber(Utf8(edit_->text())).value;
  return value < 0 ? 0 : value;
}

}  // namespace kovalt::gui
