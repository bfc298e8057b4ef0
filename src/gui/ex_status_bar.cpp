/*
 * Implements the main window's status bar. The message label sits on the left and four permanent
 * labels on the right, and a hidden progress bar is stacked inside the third of those. ShowCoded
 * routes a coded message to the message pane or to the count pane, colouring the count pane for
 * codes 3 to 6. SetViewTexts refreshes the info and count panes and clears that colour when the
 * count changes. Progress shows, advances or hides the bar, and resizeEvent keeps the progress
 * pane at a fixed share of the width.
 */
#include "gui/ex_status_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>

#include "gui/qt_text.h"
#include "gui/texts.h"

namespace kovalt::gui {

CExStatusBar::CExStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("CExStatusBar"));
  const std::string_view initial[5] = {text::kReady, text::kPaneInfo1, text::kPaneInfo2,
                                       text::kPaneProgress, text::kPaneListCount};
  for (int i = 0; i < 5; ++i) {
    panes_[i] = new QLabel(Q(initial[i]), this);
    panes_[i]->setObjectName(QStringLiteral("pane%1").arg(i));
    // Panes 1 and 2 are raised and the others sunken.
    panes_[i]->setFrameStyle(QFrame::Panel | (i == 1 || i == 2 ? QFrame::Raised : QFrame::Sunken));
    panes_[i]->setMargin(1);
    panes_[i]->setAutoFillBackground(true);
  }
  // Pane 0 is a normal widget, so QStatusBar's temporary messages cover it but not the permanent
  // panes 1 to 4.
  addWidget(panes_[0], 3);
  addPermanentWidget(panes_[1]);
  addPermanentWidget(panes_[2]);
  addPermanentWidget(panes_[3], 1);
  addPermanentWidget(panes_[4], 1);

  // The bar lies over the "Progress Area" pane while a copy reports progress.
  progress_ = new QProgressBar(panes_[3]);
  progress_->setObjectName(QStringLiteral("47E"));
  progress_->setTextVisible(false);
  progress_->setStyleSheet(QStringLiteral(
      "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
      "stop:0 rgb(20,40,120), stop:1 rgb(10,20,60)); }"));
  auto* stack = new QStackedLayout(panes_[3]);
  stack->setContentsMargins(1, 1, 1, 1);
  stack->addWidget(progress_);
  progress_->hide();
}

void CExStatusBar::ShowCoded(const QString& text, int colour) {
  static constexpr int kColours[4][3] = {
      {234, 242, 242}, {234, 182, 182}, {134, 202, 242}, {198, 82, 42}};
  // Codes 0 and 2 go to the message pane. Code 1 writes the count pane in its default colours, and
  // codes 3 to 6 pick row code-3 of kColours as its background. Any other code is ignored.
  switch (colour) {
    case 0:
    case 2:
      panes_[0]->setText(text);
      break;
    case 1:
      SetLastPaneColour(nullptr);
      panes_[4]->setText(text);
      break;
    case 3: case 4: case 5: case 6: {
      const int* rgb = kColours[colour - 3];
      const QColor background(rgb[0], rgb[1], rgb[2]);
      SetLastPaneColour(&background);
      panes_[4]->setText(text);
      break;
    }
    default:
      break;
  }
}

// A null colour restores the default palette. Otherwise only the window and text roles are changed
// on the pane's current palette.
void CExStatusBar::SetLastPaneColour(const QColor* colour) {
  if (!colour) {
    // Back to the bar's own colours, which follow the window look.
    panes_[4]->setPalette(QPalette());
    return;
  }
  QPalette palette = panes_[4]->palette();
  palette.setColor(QPalette::Window, *colour);
  // The coloured backgrounds are light: dark text on them under a dark look too.
  palette.setColor(QPalette::WindowText, Qt::black);
  panes_[4]->setPalette(palette);
}

// Op 0 starts at zero with the maximum clamped to INT32_MAX, so 5000000000 gives 2147483647. Op 1
// clamps the value to that maximum. Any other op hides the bar.
void CExStatusBar::Progress(int op, long long value) {
  switch (op) {
    case 0:
      progress_->setRange(0, static_cast<int>(std::min<long long>(value, INT32_MAX)));
      progress_->setValue(0);
      progress_->show();
      break;
    case 1:
      progress_->setValue(static_cast<int>(std::min<long long>(value, progress_->maximum())));
      break;
    default:
      progress_->hide();
      break;
  }
}

void CExStatusBar::SetViewTexts(const QString& info1, const QString& info2,
                                const QString& count) {
  panes_[1]->setText(info1);
  panes_[1]->setToolTip(info1);
  panes_[2]->setText(info2);
  panes_[2]->setToolTip(info2);
  // The colour is cleared only when the count text differs, so reapplying the same count keeps a
  // coloured message's background.
  if (panes_[4]->text() != count) SetLastPaneColour(nullptr);
  panes_[4]->setText(count);
  // For example, a nine-character count gets at least 90 pixels.
  panes_[4]->setMinimumWidth(10 * static_cast<int>(count.size()));
}

void CExStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  // "Progress Area" is two sevenths of the client width.
  panes_[3]->setFixedWidth(width() * 2 / 7);
}

}  // namespace kovalt::gui
