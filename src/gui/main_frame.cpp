#include "gui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <optional>
#include <QToolBar>

#include "core/target/match_extension.h"
#include "gui/child_frame.h"
#include "gui/command_ids.h"
#include "gui/ex_status_bar.h"
#include "gui/help_page.h"
#include "gui/kovalt_view.h"
#include "gui/multi_set.h"
#include "gui/qt_text.h"
#include "gui/texts.h"
#include "gui/window_look.h"

namespace kovalt::gui {

CMainFrame::CMainFrame(AppContext& app) : app_(app), recent_(app.stores.User()) {
  setObjectName(QStringLiteral("CMainFrame"));
  setWindowTitle(Q(text::kDocumentName));
  // Every window of the program shows its icon: the message boxes and dialogs too.
  QApplication::setWindowIcon(ProgramIcon());
  setAcceptDrops(true);
  ApplyWindowLook(app_.settings.ApplicationLook);

  mdi_ = new QMdiArea(this);
  mdi_->setViewMode(QMdiArea::SubWindowView);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);

  status_bar_ = new CExStatusBar(this);
  setStatusBar(status_bar_);
  app_.status = this;

  recent_.Load();
  BuildMenus();
  for (const int id : {kIdCompare, kIdSynchronise, kIdStop, kIdListCompare, kIdListSync,
                       kIdDeleteCheck, kIdIncrementalDelete, kIdMakeFoldersAndCopy}) {
    if (QAction* action = Action(id)) run_keys_.push_back(action->shortcut()[0]);
  }
  qApp->installEventFilter(this);

  // The stored placement; showcmd 3 (maximised) is applied when the window is shown.
  const int width = std::max(200, app_.settings.right - app_.settings.left);
  const int height = std::max(150, app_.settings.bottom - app_.settings.top);
  setGeometry(app_.settings.left, app_.settings.top, width, height);

  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandUi(); });
  ui_timer_ = new QTimer(this);
  ui_timer_->setInterval(200);
  connect(ui_timer_, &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);
  ui_timer_->start();
}

CMainFrame::~CMainFrame() {
  // The batch goes first: its runner reaches the frame and its windows until it is stopped.
  delete batch_dialog_.data();
  // The windows close while the frame is taken down: nothing is to follow them any more.
  ui_timer_->stop();
  disconnect(mdi_, nullptr, this, nullptr);
  if (app_.status == this) app_.status = nullptr;
}

CKovaltView* CMainFrame::ActiveView() const {
  if (!mdi_) return nullptr;  // the title is set before the area exists
  QMdiSubWindow* active = mdi_->activeSubWindow();
  if (!active) {
    const auto windows = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (windows.isEmpty()) return nullptr;
    active = windows.back();
  }
  auto* child = qobject_cast<CChildFrame*>(active);
  return child ? child->View() : nullptr;
}

QList<CKovaltView*> CMainFrame::Views() const {
  QList<CKovaltView*> views;
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    if (auto* child = qobject_cast<CChildFrame*>(window)) views.push_back(child->View());
  }
  return views;
}

void CMainFrame::ShowStatus(const QString& text, int colour) {
  status_bar_->ShowCoded(text, colour);
}

void CMainFrame::StatusProgress(int op, long long value) { status_bar_->Progress(op, value); }

std::optional<bool> CMainFrame::FrameCommandEnabled(int id, const CKovaltView* view) const {
  const bool idle_view = view && !view->RunActive();
  switch (id) {
    case kIdFileClose: case kIdWindowCascade: case kIdWindowTile: case kIdNextWindow:
      return view != nullptr;
    case kIdFileSave: case kIdFileSaveAs:
      // While a run works its worker owns the rows: the file is written after its end.
      return idle_view;
    case kIdRecordName:
      return idle_view && !view->Set().doc.folders.empty();
    case kIdToolSettings:
      return true;
    default:
      return std::nullopt;
  }
}

QString CMainFrame::FrameTitle() const {
  const CKovaltView* view = ActiveView();
  return view ? Q(text::kDocumentName) + QStringLiteral(" - ") + view->Title()
              : Q(text::kDocumentName);
}

void CMainFrame::UpdateCommandUi() {
  CKovaltView* view = ActiveView();
  for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
    const int id = it.key();
    QAction* action = it.value();
    if (view && view->HandlesCommand(id)) {
      const CommandUi ui = view->CommandState(id);
      action->setEnabled(ui.enabled);
      if (ui.checkable) action->setChecked(ui.checked);
    } else if (const auto enabled = FrameCommandEnabled(id, view)) {
      action->setEnabled(*enabled);
    } else if (action->property("viewCommand").toBool()) {
      action->setEnabled(false);
    }
  }
  const QString title = FrameTitle();
  if (windowTitle() != title) setWindowTitle(title);
  // Panes 1, 2 and 4 follow the active view, and go back to their first texts with the last
  // window; pane 4 only when its text changed, so that a coloured status text stays until
  // the view has something new to say.
  const QString texts[3] = {view ? view->PaneText(1) : Q(text::kPaneInfo1),
                            view ? view->PaneText(2) : Q(text::kPaneInfo2),
                            view ? view->PaneText(4) : Q(text::kPaneListCount)};
  if (texts[0] != last_view_texts_[0] || texts[1] != last_view_texts_[1] ||
      texts[2] != last_view_texts_[2]) {
    status_bar_->SetViewTexts(texts[0], texts[1], texts[2]);
    for (int i = 0; i < 3; ++i) last_view_texts_[i] = texts[i];
  }
  if (!view && had_view_) status_bar_->ShowCoded(Q(text::kReady), 0);
  had_view_ = view != nullptr;
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A maximised settings window adds " - [name]" to the frame's title; the frame names the
  // active document once.
  if (event->type() == QEvent::WindowTitleChange && !setting_title_) {
    const QString title = FrameTitle();
    if (windowTitle() != title) {
      setting_title_ = true;
      setWindowTitle(title);
      setting_title_ = false;
    }
  }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType()) {
    return QMainWindow::eventFilter(watched, event);
  }
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != this) return QMainWindow::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // The run keys belong to the window wherever the focus is: a text field would take Ctrl+A
  // (select all), Ctrl+K or Ctrl+E for its editing. Refusing the override lets the
  // shortcut act.
  if (type == QEvent::ShortcutOverride) {
    if (run_keys_.contains(key->keyCombination())) return true;
    return QMainWindow::eventFilter(watched, event);
  }
  // Select all moves to Ctrl+Shift+A in the text fields (and stays in their context menu).
  if (key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_A)) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) edit = combo->lineEdit();
    if (edit) {
      edit->selectAll();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // A batch starts no further row once the window is being closed.
  if (batch_dialog_) batch_dialog_->StopBatch();
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    if (!window->close()) {
      event->ignore();
      return;
    }
  }
  // The normal placement and show state are kept for the next start.
  const QRect normal = isMaximized() ? normalGeometry() : geometry();
  app_.settings.left = normal.left();
  app_.settings.top = normal.top();
  app_.settings.right = normal.right() + 1;
  app_.settings.bottom = normal.bottom() + 1;
  app_.settings.showcmd = isMaximized() ? 3 : 1;
  StoreWindowPlacement(app_.settings, app_.stores.User());
  if (batch_dialog_) batch_dialog_->hide();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) HandleDroppedPath(url.toLocalFile());
  }
  event->acceptProposedAction();
}

void CMainFrame::HandleDroppedPath(const QString& path) {
  const QFileInfo info(path);
  const QString suffix = info.suffix().toLower();
  if (suffix == QStringLiteral("kvt") || suffix == QStringLiteral("kvs")) {
    OpenDocument(path);
    return;
  }
  CKovaltView* view = ActiveView();
  if (ArchiveBitsOf(U8(path)) != 0 &&
      (suffix == QStringLiteral("lzh") || suffix == QStringLiteral("cab") ||
       suffix == QStringLiteral("zip"))) {
    if (view) view->AppendFolderEntry(path);
    return;
  }
  if (!info.exists()) return;
  if (info.isDir()) {
    if (view) view->AppendFolderEntry(path.endsWith(QLatin1Char('/')) ? path : path + '/');
  }
  // Any other existing file is ignored.
}

}  // namespace kovalt::gui
