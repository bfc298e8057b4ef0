// The about box (dialog 100 "バージョン情報(Kovalt)").
#pragma once

#include <QDialog>

namespace kovalt::gui {

class AboutBox : public QDialog {
 public:
  explicit AboutBox(QWidget* parent);
};

}  // namespace kovalt::gui
