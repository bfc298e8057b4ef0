// The main frame's menus (menu 129 with accelerator table 128), and the commands it carries
// out itself: documents, settings dialogs, window looks, help and the about box.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include "gui/about_box.h"
#include "gui/command_ids.h"
#include "gui/dialogs/diff_sheet.h"
#include "gui/dialogs/environment_sheet.h"
#include "gui/dialogs/extension_set_editor.h"
#include "gui/dialogs/tool_set_dialog.h"
#include "gui/filter_panel.h"
#include "gui/help_page.h"
#include "gui/kovalt_view.h"
#include "gui/main_frame.h"
#include "gui/multi_set.h"
#include "gui/qt_text.h"
#include "gui/texts.h"
#include "gui/window_look.h"

namespace kovalt::gui {
namespace {

// Pairs a window-look command number with its menu label.
struct LookItem {
  int id;
  const char* text;
};

// Each entry becomes a checkable item of the looks submenu, in one exclusive group, in this order;
// the entry whose id equals the stored ApplicationLook starts checked, and SetLook later moves the
// check.
constexpr LookItem kLooks[] = {
    {kIdLookWindows2000, "Windows 2000(&2)"},   {kIdLookOfficeXp, "Office XP(&X)"},
    {kIdLookWindowsXp, "Windows XP(&W)"},       {kIdLookOffice2003, "Office 2003(&3)"},
    {kIdLookVs2005, "Visual Studio 200&5"},     {kIdLookVs2008, "Visual Studio 200&8"},
    {kIdLookOffice2007Blue, "Office 2007 (ブルー スタイル)(&B)"},
    {kIdLookOffice2007Black, "Office 2007 (ブラック スタイル)(&L)"},
    {kIdLookOffice2007Silver, "Office 2007 (シルバー スタイル)(&S)"},
    {kIdLookOffice2007Aqua, "Office 2007 (アクア スタイル)(&A)"},
    {kIdLookWindows7, "Windows 7(&D)"},
};

// One toolbar entry: the command whose existing action is reused, a desktop theme icon name, and
// the style's standard pixmap used when the theme has no such icon. An id of 0 only adds a
// separator; its other fields are not read.
struct ToolItem {
  int id;  // 0: a separator
  const char* theme_name;
  QStyle::StandardPixmap fallback;
};

}  // namespace

// Every command action is made here. The action is owned by the frame, and its object name and
// data are the command number. Its trigger always goes to HandleCommand(id), so a menu click, a
// toolbar button and a key all take the same route. With a null menu the action sits in no menu.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text,
                                const QKeySequence& shortcut) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::number(id));
  action->setData(id);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, [this, id] { HandleCommand(id); });
  if (menu) menu->addAction(action);
  // A command numbered twice (the folder list's "切断" and the next window) keeps the first.
  if (!actions_.contains(id)) actions_.insert(id, action);
  return action;
}

// Builds the menu bar, the key-only sort commands and the toolbar. Actions made through
// view_command carry the "viewCommand" property. UpdateCommandUi disables such an action when the
// active view does not handle it and FrameCommandEnabled gives no answer for it.
void CMainFrame::BuildMenus() {
  // Labels arrive as UTF-8 literals, so fromUtf8 keeps the Japanese text intact.
  auto view_command = [this](QMenu* menu, int id, const char* label, QKeySequence key = {}) {
    QAction* action = AddCommand(menu, id, QString::fromUtf8(label), key);
    action->setProperty("viewCommand", true);
    return action;
  };

  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  AddCommand(file, kIdFileNew, QStringLiteral("新規作成(&N)"), QKeySequence::New);
  AddCommand(file, kIdFileOpen, QStringLiteral("開く(&O)..."), QKeySequence::Open);
  view_command(file, kIdFileClose, "閉じる(&C)");
  view_command(file, kIdFileSave, "上書き保存(&S)", QKeySequence::Save);
  view_command(file, kIdFileSaveAs, "名前を付けて保存(&A)...");
  view_command(file, kIdRecordName, "フォルダリストから記録名を生成(&G)");
  file->addSeparator();
  view_command(file, kIdCsvExport, "CSVファイルの出力(&V)");
  file->addSeparator();
  // Filled from recent_, which the constructor loads before it calls BuildMenus.
  recent_menu_ = file->addMenu(QStringLiteral("最近使ったファイル(&R)"));
  recent_menu_->menuAction()->setObjectName(QStringLiteral("recent"));
  RebuildRecentMenu();
  file->addSeparator();
  AddCommand(file, kIdAppExit, QStringLiteral("アプリケーションの終了(&X)"));

  QMenu* run = menuBar()->addMenu(QStringLiteral("同期処理(&R)"));
  // The constructor reads the first key of these run commands into run_keys_, and its event filter
  // lets them act from any control. Ctrl+A is one of them, so select all in the text fields moves
  // to Ctrl+Shift+A.
  view_command(run, kIdCompare, "同期処理確認(&C)", QKeySequence(QStringLiteral("Ctrl+A")));
  view_command(run, kIdSynchronise, "同期処理開始(&S)", QKeySequence(QStringLiteral("Ctrl+G")));
  view_command(run, kIdStop, "同期処理中止(&P)", QKeySequence(QStringLiteral("Ctrl+B")));
  run->addSeparator();
  view_command(run, kIdListCompare, "リストのファイルのみ比較(&N)",
               QKeySequence(QStringLiteral("Ctrl+H")));
  view_command(run, kIdListSync, "リスト内容での同期処理(&E)",
               QKeySequence(QStringLiteral("Ctrl+E")));
  run->addSeparator();
  view_command(run, kIdDeleteCheck, "削除対象確認(&K)", QKeySequence(QStringLiteral("Ctrl+K")));
  view_command(run, kIdIncrementalDelete, "増分削除実行(&D)",
               QKeySequence(QStringLiteral("Ctrl+D")));
  run->addSeparator();
  view_command(run, kIdMakeFoldersAndCopy, "フォルダ作成してコピー(&M)",
               QKeySequence(QStringLiteral("Ctrl+M")));
  view_command(run, kIdHangUp, "ダイアルアップの切断(&H)");

  QMenu* list = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  view_command(list, kIdShowActions, "更新対象のみ表示(&U)");
  view_command(list, kIdShowAll, "全データ表示(&A)");
  view_command(list, kIdSizeColumns, "サイズカラム表示(&C)")->setCheckable(true);
  view_command(list, kIdFolderCheckBoxes, "フォルダリストにチェックボックス付加(&P)")
      ->setCheckable(true);
  list->addSeparator();
  QMenu* targets = list->addMenu(QStringLiteral("同期をとる対象(&T)"));
  targets->menuAction()->setObjectName(QStringLiteral("targets"));
  view_command(targets, kIdAllExtensions, "すべての拡張子(&A)");
  view_command(targets, kIdExtensionsOnly, "指定拡張子のリスト(&E)");
  view_command(targets, kIdExtensionsExcept, "除かれる拡張子リスト(&P)");
  view_command(targets, kIdFileNamesOnly, "ファイル名で一致させるリスト(&F)");
  view_command(targets, kIdFileNamesExcept, "除かれるファイル名リスト(&S)");
  view_command(targets, kIdFolderNamesOnly, "指定フォルダ名リスト(&L)");
  view_command(targets, kIdFolderNamesExcept, "除かれるフォルダ名リスト(&D)");
  targets->addSeparator();
  view_command(targets, kIdAllTargets, "対象をすべてにする(&T)");
  // Sort commands without menu items, reached by their keys.
  view_command(nullptr, kIdSortByName, "", QKeySequence(QStringLiteral("Ctrl+Shift+N")));
  // Like the line above, this action is in no menu, so only its key reaches it.
  view_command(nullptr, kIdSortByBaseTime, "", QKeySequence(QStringLiteral("Ctrl+Shift+T")));
  // In Qt an action's shortcut fires only while the action is added to a widget. Adding both sort
  // actions to the main window makes their keys work anywhere in it.
  addAction(actions_[kIdSortByName]);
  addAction(actions_[kIdSortByBaseTime]);
  list->addSeparator();
  QMenu* looks = list->addMenu(QStringLiteral("アプリケーションの外観(&L)"));
  looks->menuAction()->setObjectName(QStringLiteral("looks"));
  // A QActionGroup is exclusive by default, so checking one look unchecks the look checked before.
  auto* look_group = new QActionGroup(this);
  for (const LookItem& look : kLooks) {
    QAction* action = AddCommand(looks, look.id, QString::fromUtf8(look.text));
    action->setCheckable(true);
    action->setChecked(look.id == app_.settings.ApplicationLook);
    look_group->addAction(action);
  }
  // Starts checked. Because it is checkable, a trigger toggles it before HandleCommand reads
  // isChecked() to show or hide the toolbars.
  QAction* caption = AddCommand(list, kIdCaptionBar, QStringLiteral("キャプション バー(&B)"));
  caption->setCheckable(true);
  caption->setChecked(true);

  QMenu* tools_menu = menuBar()->addMenu(QStringLiteral("ツール(&U)"));
  QMenu* archive = tools_menu->addMenu(QStringLiteral("書庫作成(&K)"));
  archive->menuAction()->setObjectName(QStringLiteral("archives"));
  view_command(archive, kIdArchiveAllWithFolders, "リストビュー内すべて(フォルダ属性)(&F)");
  view_command(archive, kIdArchiveAllNoFolders, "リストビュー内すべて(フォルダ属性なし)(&C)");
  view_command(archive, kIdArchiveSelected, "リストビュー選択行（フォルダ属性なし）(&S)");

  QMenu* settings = menuBar()->addMenu(QStringLiteral("設定(&O)"));
  AddCommand(settings, kIdEnvironment, QStringLiteral("環境設定(&S)"));
  AddCommand(settings, kIdCompareMethod, QStringLiteral("比較方法の設定(&C)"));
  AddCommand(settings, kIdFtpSettings, QStringLiteral("FTPの設定(&F)"));
  AddCommand(settings, kIdLanSettings, QStringLiteral("ローカルLAN接続の設定(&L)"));
  AddCommand(settings, kIdResetFtpPorts,
             QStringLiteral("設定ＦＴＰポート番号をすべて標準にする(&P)"));
  AddCommand(settings, kIdExtensionSets, QStringLiteral("拡張子セットの編集(&E)"));
  AddCommand(settings, kIdBatchSettings, QStringLiteral("一括実行の設定(&D)"));
  settings->addSeparator();
  view_command(settings, kIdToolSettings, "起動ツールの設定(&K)");
  view_command(settings, kIdBackupSettings, "バックアップの設定(&B)");
  view_command(settings, kIdLogSettings, "ログファイルの設定(&G)");
  view_command(settings, kIdAclCopy, "コピー時にACL情報を含める(&A)")->setCheckable(true);

  window_menu_ = menuBar()->addMenu(QStringLiteral("ウィンドウ(&W)"));
  AddCommand(window_menu_, kIdWindowCascade, QStringLiteral("重ねて表示(&C)"));
  AddCommand(window_menu_, kIdWindowTile, QStringLiteral("並べて表示(&T)"));
  AddCommand(window_menu_, kIdNextWindow, QStringLiteral("次のウィンドウ(&N)"),
             QKeySequence(QStringLiteral("Ctrl+Tab")));
  // The list of open windows is rebuilt each time the menu opens, so it never shows a closed
  // window.
  connect(window_menu_, &QMenu::aboutToShow, this, &CMainFrame::RebuildWindowMenu);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
  AddCommand(help, kIdHelp, QStringLiteral("ヘルプHTML(&H)"), QKeySequence(Qt::Key_F1));
  AddCommand(help, kIdAppAbout, QStringLiteral("バージョン情報(Kovalt)(&A)..."));

  QToolBar* tools = addToolBar(QStringLiteral("標準"));
  tools->setObjectName(QStringLiteral("toolbar"));
  tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Each entry reuses the action from actions_, so the toolbar button shares that action's enabled
  // state, key and handler with its menu item.
  const ToolItem items[] = {
      {kIdFileNew, "document-new", QStyle::SP_FileIcon},
      {kIdFileOpen, "document-open", QStyle::SP_DialogOpenButton},
      {kIdFileSave, "document-save", QStyle::SP_DialogSaveButton},
      {0, nullptr, QStyle::SP_CustomBase},
      {kIdCompare, "edit-find", QStyle::SP_FileDialogContentsView},
      {kIdSynchronise, "view-refresh", QStyle::SP_BrowserReload},
      {kIdStop, "process-stop", QStyle::SP_BrowserStop},
      {kIdDeleteCheck, "edit-delete", QStyle::SP_TrashIcon},
  };
  for (const ToolItem& item : items) {
    if (item.id == 0) {
      tools->addSeparator();
      continue;
    }
    QAction* action = actions_[item.id];
    action->setIcon(ThemeIcon(item.theme_name, item.fallback));
    // The tool tip is the menu's name of the command with its key.
    QString tip = action->text();
    // Strips "(&X)" mnemonics, any single '&' and a trailing "...". For example, "同期処理開始(&S)"
    // becomes "同期処理開始", and the key text then makes it "同期処理開始 (Ctrl+G)".
    tip.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$")));
    if (!action->shortcut().isEmpty()) {
      tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    }
    action->setToolTip(tip);
    tools->addAction(action);
  }
}

// Tries the plain theme name first, then the same name with "-symbolic". The first one the theme
// has wins. If neither exists, fallback is cast back to a QStyle::StandardPixmap and taken from
// the current style.
QIcon CMainFrame::ThemeIcon(const char* name, int fallback) const {
  // Desktop themes name their icons plainly or, as Adwaita does now, only "-symbolic".
  const QString plain = QString::fromLatin1(name);
  for (const QString& candidate : {plain, plain + QStringLiteral("-symbolic")}) {
    if (QIcon::hasThemeIcon(candidate)) return QIcon::fromTheme(candidate);
  }
  return style()->standardIcon(static_cast<QStyle::StandardPixmap>(fallback));
}

// Removes the entries of the previous list, both the "windowList" actions and any separator. The
// three fixed window commands stay, and a new separator and list are then appended.
void CMainFrame::RebuildWindowMenu() {
  // The open settings windows below the commands, numbered, the active one checked.
  for (QAction* action : window_menu_->actions()) {
    if (action->objectName() == QStringLiteral("windowList") || action->isSeparator()) {
      window_menu_->removeAction(action);
      action->deleteLater();
    }
  }
  // One exclusive group for the list, made anew with it.
  delete window_menu_->findChild<QActionGroup*>(QStringLiteral("windowList"));
  // The list comes in the MDI area's creation order.
  const auto windows = mdi_->subWindowList();
  // With no settings window open, the menu keeps only the fixed commands.
  if (windows.isEmpty()) return;
  window_menu_->addSeparator();
  auto* group = new QActionGroup(window_menu_);
  group->setObjectName(QStringLiteral("windowList"));
  // The first nine windows get the mnemonics &1 to &9. For instance, the third window becomes "&3
  // title", and windows from the tenth on show their bare title.
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows[i];
    QString label = window->windowTitle();
    // A '&' in a title is doubled so that it shows as itself and does not become a mnemonic.
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = window_menu_->addAction(
        i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(label) : label);
    action->setObjectName(QStringLiteral("windowList"));
    action->setCheckable(true);
    action->setChecked(window == mdi_->activeSubWindow());
    action->setActionGroup(group);
    // The QPointer keeps the action from touching a window that closed after the menu was built;
    // then the click does nothing.
    connect(action, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(window)] {
      if (target) mdi_->setActiveSubWindow(target);
    });
  }
}

// Clears the recent-files submenu and adds one action per entry, named kIdFileMru1 + i. Each
// action holds its path by value, so it opens that path even if the list changes later. An empty
// list leaves the submenu disabled.
void CMainFrame::RebuildRecentMenu() {
  recent_menu_->clear();
  const QStringList& entries = recent_.Entries();
  for (int i = 0; i < entries.size(); ++i) {
    const QString path = entries[i];
    QAction* action = recent_menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
    action->setObjectName(QString::number(kIdFileMru1 + i));
    connect(action, &QAction::triggered, this, [this, path] { OpenDocument(path); });
  }
  recent_menu_->setEnabled(!entries.isEmpty());
}

// Removes the mnemonic markers from the menu text before showing it in the message. For example,
// "CSVファイルの出力(&V)" becomes "CSVファイルの出力".
void CMainFrame::NotBuiltYet(const QString& name) {
  QString plain = name;
  plain.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
  app_.Ask(Q(text::kNotBuiltYet).arg(plain), Q(text::kNotBuiltCaption), QuestionButtons::kOk,
           QuestionIcon::kInformation);
}

// Stores the chosen look in the settings and applies it. It then checks the look's action, which
// unchecks the previous look through the group, and repaints the frame.
void CMainFrame::SetLook(int id) {
  app_.settings.ApplicationLook = id;
  app_.Store("Settings", "ApplicationLook");
  ApplyWindowLook(id);
  if (QAction* action = Action(id)) action->setChecked(true);
  update();
}

// The active view comes first. Any command it handles goes to it, and the command states are
// refreshed at once instead of waiting for the 200 ms timer. Window looks come next, then the
// frame's own commands. Any other known command number only reports that it is not built.
void CMainFrame::HandleCommand(int id) {
  CKovaltView* view = ActiveView();
  if (view && view->HandlesCommand(id)) {
    view->OnCommand(id);
    UpdateCommandUi();
    return;
  }
  if (IsWindowLook(id)) {
    SetLook(id);
    return;
  }
  switch (id) {
    case kIdFileNew: NewDocument(); return;
    case kIdFileOpen: {
      // Offers the settings-file filter, the *.kvs filter and an all-files filter. Cancelling
      // returns an empty path, and nothing is opened.
      const QString path = QFileDialog::getOpenFileName(
          this, QString(), QString(),
          Q(text::kFileFilter) + QStringLiteral(";;Kovalt (*.kvs);;") + Q(text::kAllFilter) +
              QStringLiteral(" (*)"));
      if (!path.isEmpty()) OpenDocument(path);
      return;
    }
    case kIdFileSave: SaveActive(false); return;
    case kIdFileSaveAs: SaveActive(true); return;
    case kIdFileClose:
      // Closing goes through the sub-window's own close handling. Any question shown there can
      // keep the window open.
      if (mdi_->activeSubWindow()) mdi_->activeSubWindow()->close();
      return;
    case kIdRecordName:
      if (view) view->OnRecordName();
      return;
    case kIdToolSettings: {
      // The launch tools are global settings: they are set without a settings window too.
      CToolSet tools(app_.settings, app_.stores, this);
      tools.exec();
      return;
    }
    case kIdAppExit: close(); return;
    case kIdWindowCascade: mdi_->cascadeSubWindows(); return;
    case kIdWindowTile: mdi_->tileSubWindows(); return;
    case kIdNextWindow: mdi_->activateNextSubWindow(); return;
    case kIdCaptionBar: {
      QAction* caption = Action(kIdCaptionBar);
      // The menu bar is always kept visible; only the toolbars follow the checked state.
      menuBar()->setVisible(true);
      for (QToolBar* bar : findChildren<QToolBar*>()) bar->setVisible(caption->isChecked());
      return;
    }
    case kIdHelp: {
      // The page opens in the desktop's browser.
      const QString page = HelpPagePath();
      // An empty page path or a failed browser launch both show a message. It lists the searched
      // help folders when no page was found, or the page path when it could not be opened.
      if (page.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(page))) {
        app_.Ask(Q(text::kHelpMissing) + QLatin1Char('\n') +
                     (page.isEmpty() ? HelpFolders().join(QLatin1Char('\n')) : page),
                 Q(text::kDocumentName), QuestionButtons::kOk, QuestionIcon::kExclamation);
      }
      return;
    }
    case kIdAppAbout: {
      AboutBox box(this);
      box.exec();
      return;
    }
    case kIdBatchSettings: {
      CMultiSet* dialog = BatchDialog();
      dialog->show();
      dialog->raise();
      dialog->activateWindow();
      return;
    }
    case kIdEnvironment: {
      // Only an accepted sheet is passed on to the open forms.
      EnvironmentSheet sheet(app_.settings, app_.stores, *app_.questioner, this);
      if (sheet.exec() == QDialog::Accepted) {
        for (CKovaltView* open : Views()) open->ApplyGlobalSettings();
      }
      return;
    }
    case kIdCompareMethod: {
      // Works on the active document's set when there is one. The document is marked modified only
      // when the sheet reports a change.
      CDiffSheet sheet(app_.settings, app_.stores, view ? &view->Set() : nullptr, this);
      sheet.exec();
      if (view && sheet.DocumentModified()) view->SetModified(true);
      return;
    }
    case kIdExtensionSets: {
      // "現設定追加" takes its list from the first open form, as the drop-downs are shared.
      const QList<CKovaltView*> open = Views();
      // The editor's "現設定追加" takes the first open form in window-list order, not the active one.
      CKovaltView* first = open.isEmpty() ? nullptr : open.front();
      ExtensionSetEditor editor(app_.extension_sets, app_.Data().ExtSetsFile(),
                                first ? &first->Set() : nullptr,
                                first ? first->Filter()->ShownKind() : FilterKind::kExtension,
                                *app_.questioner, this);
      // Each form's filter drop-downs are refilled after a recording, because all the forms show
      // the same extension sets.
      connect(&editor, &ExtensionSetEditor::Recorded, this, [this] {
        for (CKovaltView* each : Views()) each->Filter()->RefillSets();
      });
      editor.exec();
      return;
    }
    default:
      // A number with no action shows nothing.
      if (QAction* action = Action(id)) NotBuiltYet(action->text());
      return;
  }
}

}  // namespace kovalt::gui
