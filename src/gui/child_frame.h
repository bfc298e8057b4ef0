// CChildFrame: the MDI child window of one settings window, titled with its document name.
#pragma once

#include <QMdiSubWindow>

namespace kovalt::gui {

class CKovaltView;

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  // Takes view; the title follows the document's name and modified state.
  explicit CChildFrame(CKovaltView* view, QWidget* parent = nullptr);

  CKovaltView* View() const { return view_; }

 signals:
  // The user is asked whether to save; returns through accepted whether the window may close.
  void CloseQuery(CChildFrame* frame, bool* accepted);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void UpdateTitle();

  CKovaltView* view_;
};

}  // namespace kovalt::gui
