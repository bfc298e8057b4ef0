/*
 * Wraps one view in an MDI sub-window that deletes itself on close, keeps its title in step with
 * the view's signals, and lets a CloseQuery handler refuse the close.
 */
#include "gui/child_frame.h"

#include <QCloseEvent>

#include "gui/kovalt_view.h"

namespace kovalt::gui {

CChildFrame::CChildFrame(CKovaltView* view, QWidget* parent) : QMdiSubWindow(parent), view_(view) {
  setWidget(view);
  setAttribute(Qt::WA_DeleteOnClose);
  connect(view, &CKovaltView::TitleChanged, this, &CChildFrame::UpdateTitle);
  connect(view, &CKovaltView::ModifiedChanged, this, &CChildFrame::UpdateTitle);
  connect(view, &CKovaltView::CloseRequested, this, &QMdiSubWindow::close);
  UpdateTitle();
}

void CChildFrame::UpdateTitle() {
  // " *" marks a document with unsaved changes.
  setWindowTitle(view_->Title() + (view_->Modified() ? QStringLiteral(" *") : QString()));
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  // Starts true, so with no handler the window closes; a handler can only refuse if it runs before
  // emit returns, as a same-thread connection does.
  bool accepted = true;
  emit CloseQuery(this, &accepted);
  if (!accepted) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

}  // namespace kovalt::gui
