// CSetWaitTmDlg (dialog 338): the pause between two batch rows, in milliseconds.
#pragma once

#include <QDialog>

class QLineEdit;

namespace kovalt::gui {

class CSetWaitTmDlg : public QDialog {
  Q_OBJECT

 public:
  CSetWaitTmDlg(int milliseconds, QWidget* parent);

  // The number typed (its leading digits; 0 when there are none).
  int Milliseconds() const;
  QLineEdit* Edit() const { return edit_; }

 private:
  QLineEdit* edit_ = nullptr;
};

}  // namespace kovalt::gui
