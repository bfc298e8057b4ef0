/*
 * Fills the list with the entry names, enables "選択" only when there is at least one name, and
 * preselects the first row. A listing error is kept in error_ and reported once, after the dialog
 * first appears. Accepting, by the button or by a double-click, records the current item's text in
 * chosen_.
 */
#include "gui/dialogs/ras_enum_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "gui/dialogs/qt_strings.h"
#include "gui/multi_set_texts.h"

namespace kovalt::gui {

CRasEnumDlg::CRasEnumDlg(DialEntries entries, Questioner& questioner, QWidget* parent)
    : QDialog(parent), questioner_(questioner) {
  setObjectName(QStringLiteral("169"));
  setWindowTitle(QtText(text::kPhoneBookTitle));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("1040"));
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(this);
  choose_ = buttons->addButton(QtText(text::kPhoneBookChoose), QDialogButtonBox::AcceptRole);
  choose_->setObjectName(QStringLiteral("1"));
  buttons->addButton(QtText(text::kCancel), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CRasEnumDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CRasEnumDlg::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &CRasEnumDlg::accept);

  for (const std::string& name : entries.names) list_->addItem(QtText(name));
  // With no entries the choose button stays disabled, and only Cancel can close the dialog.
  choose_->setEnabled(list_->count() > 0);
  if (list_->count() > 0) list_->setCurrentRow(0);
  if (!entries.error.empty()) error_ = QtText(entries.error);
  resize(340, 240);
}

void CRasEnumDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (error_.isEmpty()) return;
  // Told over the dialog, once it stands.
  const QString error = std::exchange(error_, QString());
  // A zero-delay timer runs after control returns to the event loop, once the dialog is on screen,
  // so the message box opens over it.
  QTimer::singleShot(0, this, [this, error] {
    questioner_.Ask(Utf8(error), text::kPhoneBookCaption, QuestionButtons::kOk,
                    QuestionIcon::kStop);
  });
}

void CRasEnumDlg::accept() {
  QListWidgetItem* item = list_->currentItem();
  // With no current item, accept returns without closing and chosen_ stays unchanged.
  if (!item) return;
  chosen_ = item->text();
  QDialog::accept();
}

}  // namespace kovalt::gui
