// CRasEnumDlg (dialog 169): chooses the dial-up or VPN entry of a new connect row from the
// entries the system lists.
#pragma once

#include <QDialog>
#include <QString>

#include "core/batch/batch_dialer.h"
#include "core/settings/question.h"

class QListWidget;
class QPushButton;

namespace kovalt::gui {

class CRasEnumDlg : public QDialog {
  Q_OBJECT

 public:
  // Lists entries; a failure to list them is told through questioner once the dialog shows.
  CRasEnumDlg(DialEntries entries, Questioner& questioner, QWidget* parent);

  // The entry chosen with "選択".
  QString Chosen() const { return chosen_; }
  QListWidget* List() const { return list_; }
  QPushButton* ChooseButton() const { return choose_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void accept() override;

  QListWidget* list_ = nullptr;
  QPushButton* choose_ = nullptr;
  QString error_;
  QString chosen_;
  Questioner& questioner_;
};

}  // namespace kovalt::gui
