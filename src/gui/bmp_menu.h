// CBmpMenu: a popup menu whose items the program draws itself: 18 pixels high, the check mark
// at the left edge, a 16 x 16 picture at 16 pixels and the text at 40 pixels.
#pragma once

#include <QMenu>
#include <QPixmap>

namespace kovalt::gui {

class CBmpMenu : public QMenu {
  Q_OBJECT

 public:
  explicit CBmpMenu(QWidget* parent);

  // Adds item number id (its objectName and data) with text and picture, checked or not.
  QAction* AddItem(int id, const QString& text, const QPixmap& picture, bool checked);
};

}  // namespace kovalt::gui
