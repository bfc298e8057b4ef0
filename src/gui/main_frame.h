// CMainFrame: the multiple-document main window. It holds the settings windows in an MDI
// area, owns the menus with their command numbers, the toolbar and the status bar, routes
// the form commands to the active window, accepts dropped files and keeps the recently used
// list; it opens, saves and closes the documents.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <memory>
#include <optional>

#include "gui/app_context.h"
#include "gui/recent_files.h"

class QAction;
class QMdiArea;
class QMenu;
class QTimer;

namespace kovalt::gui {

class CChildFrame;
class CExStatusBar;
class CKovaltView;
class CMultiSet;

class CMainFrame : public QMainWindow, public StatusSink {
  Q_OBJECT

 public:
  explicit CMainFrame(AppContext& app);
  ~CMainFrame() override;

  // --- documents
  // Opens a new, empty settings window and returns its form.
  CKovaltView* NewDocument();
  // Opens path as a settings file, a batch file or an archive (see OpenPath of the core).
  // Returns the form it opened, or nullptr (a batch, or an error told to the user when
  // tell_failure).
  CKovaltView* OpenDocument(const QString& path, bool tell_failure = true);
  // The batch dialog, made on first use; it lives until the main window goes.
  CMultiSet* BatchDialog();
  // The batch dialog when it has been made, else nullptr.
  CMultiSet* ExistingBatchDialog() const;
  // Saves the active document (asking for a name when it has none); returns true when saved.
  bool SaveActive(bool ask_name);
  // Saves view the same way.
  bool SaveView(CKovaltView* view, bool ask_name);
  // Opens path as dropped on the window (see the drop rules).
  void HandleDroppedPath(const QString& path);

  CKovaltView* ActiveView() const;
  QList<CKovaltView*> Views() const;
  RecentFiles& Recent() { return recent_; }
  CExStatusBar* Status() const { return status_bar_; }
  QMdiArea* Mdi() const { return mdi_; }
  // Returns the action of a command number, or nullptr.
  QAction* Action(int id) const { return actions_.value(id, nullptr); }
  // Carries out a command as its menu item does.
  void HandleCommand(int id);
  // Brings the enable and check states of every command up to date (done by a timer too).
  void UpdateCommandUi();

  // --- StatusSink
  void ShowStatus(const QString& text, int colour) override;
  void StatusProgress(int op, long long value) override;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void RebuildWindowMenu();
  // The desktop theme's icon of name, or the style's standard icon fallback.
  QIcon ThemeIcon(const char* name, int fallback) const;
  // The enabled state of a command the frame decides, or nullopt for the others.
  std::optional<bool> FrameCommandEnabled(int id, const CKovaltView* view) const;
  // "Kovalt - name" of the active document, or "Kovalt".
  QString FrameTitle() const;
  QAction* AddCommand(QMenu* menu, int id, const QString& text,
                      const QKeySequence& shortcut = {});
  void RebuildRecentMenu();
  CChildFrame* AddChild(CKovaltView* view);
  bool QueryCloseChild(CChildFrame* frame);
  // A batch file opened as a document: loaded into the batch dialog, shown unless the hide
  // flag is set, and started with the execute flag.
  void OpenBatch(const QString& path);
  void SetLook(int id);
  void NotBuiltYet(const QString& name);

  AppContext& app_;
  QMdiArea* mdi_ = nullptr;
  CExStatusBar* status_bar_ = nullptr;
  QMap<int, QAction*> actions_;
  QMenu* recent_menu_ = nullptr;
  QPointer<CMultiSet> batch_dialog_;
  QTimer* ui_timer_ = nullptr;
  RecentFiles recent_;
  int new_count_ = 0;
  QMenu* window_menu_ = nullptr;
  QList<QKeyCombination> run_keys_;  // the run commands' keys, taken from any control
  QString last_view_texts_[3];
  bool had_view_ = false;
  bool setting_title_ = false;
};

}  // namespace kovalt::gui
