// CExStatusBar: the main frame's status bar with its five panes (message, "Information 1",
// "Informaition 2", "Progress Area", "Result of List count"), the progress bar of message
// 0x47E and the coloured texts of message 0x483.
#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace kovalt::gui {

class CExStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit CExStatusBar(QWidget* parent);

  // Returns pane i (0 to 4).
  QLabel* Pane(int i) const { return panes_[i]; }
  QProgressBar* ProgressBar() const { return progress_; }

  // Message 0x483: shows text by its colour code.
  void ShowCoded(const QString& text, int colour);
  // Message 0x47E.
  void Progress(int op, long long value);
  // Panes 1, 2 and 4 from the active view; pane 4 is ten pixels wide per character.
  void SetViewTexts(const QString& info1, const QString& info2, const QString& count);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetLastPaneColour(const QColor* colour);

  QLabel* panes_[5] = {};
  QProgressBar* progress_ = nullptr;
};

}  // namespace kovalt::gui
