// The desktop program as a user meets it: the document that starts a run stays the active one
// through its message boxes, every menu item's enabled state, the run accelerators wherever
// the focus is, and Qt's own dialogs in Japanese.
#include <QAbstractButton>
#include <QPushButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QToolBar>
#include <QUrl>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QSet>
#include <QTimer>
#include <functional>
#include <map>

#include "core/param/run_flags.h"
#include "gui/about_box.h"
#include "gui/command_ids.h"
#include "gui/ex_status_bar.h"
#include "gui/filter_panel.h"
#include "gui/flist_ctrl.h"
#include "gui/folder_lst_view.h"
#include "gui/kovalt_view.h"
#include "gui/message_questioner.h"
#include "gui/qt_translations.h"
#include "gui/result_table_model.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace gui = kovalt::gui;

namespace {

// Answers every real message box the program shows with its default button, as a user
// pressing Enter would, and keeps the texts.
class BoxAnswerer : public QObject {
 public:
  BoxAnswerer() {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts << box->text();
      QAbstractButton* button = box->defaultButton();
      if (!button) button = box->buttons().front();
      button->click();
      // The window manager gives the main window its activation back.
      if (QWidget* parent = box->parentWidget()) parent->activateWindow();
    });
    timer_.start();
  }
  QStringList texts;

 private:
  QTimer timer_;
};

QString Folder(const std::filesystem::path& path) {
  return QString::fromStdString(path.string() + "/");
}

// A window whose comparison folder has an update target, a file and a folder the base lacks.
gui::CKovaltView* SetWithWork(GuiFixture& f, const std::string& name) {
  const auto base = f.Home() / name / "base";
  const auto comp = f.Home() / name / "comp";
  kovalt::test::MakeComparedPair(base, comp);
  GuiFixture::WriteFile(comp / "old" / "x.txt", 4, 0);
  gui::CKovaltView* view = f.Frame().NewDocument();
  view->AppendFolderEntry(Folder(base));
  view->AppendFolderEntry(Folder(comp));
  view->Set().form.include_subfolders = 1;
  view->Set().form.subfolder_operation = 1;
  return view;
}

// Walks a menu and its submenus: every item with the menu it stands in.
void WalkMenu(QMenu* menu, const std::function<void(QMenu*, QAction*)>& visit) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    visit(menu, action);
    if (action->menu()) WalkMenu(action->menu(), visit);
  }
}

// The letter after a single '&', or 0.
QChar Mnemonic(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toUpper();
    ++i;
  }
  return {};
}

// Takes the URLs the program hands to the desktop instead of opening a browser.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls << url; }
};

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void theDocumentThatStartsARunStaysActive() {
    GuiFixture f;
    f.App().settings.bSubfolderDelchk = 1;  // the delete run asks about the folder
    gui::MessageQuestioner boxes;
    boxes.SetParent(&f.Frame());
    f.App().questioner = &boxes;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* first = SetWithWork(f, "one");
    gui::CKovaltView* second = SetWithWork(f, "two");
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QCOMPARE(frame.ActiveView(), second);
    QWidget* input = second->FolderInput();
    input->setFocus();
    QTRY_COMPARE(frame.focusWidget(), input);

    BoxAnswerer answerer;
    QTest::keyClick(input, Qt::Key_G, Qt::ControlModifier);  // synchronise, after its question
    QVERIFY(second->RunActive());
    // The whole form waits for the run, "Fit" and "圧縮バックアップ" included.
    for (const char* id : {"1044", "1021", "1016", "1022", "1020", "1098", "1045"}) {
      QVERIFY2(!second->findChild<QWidget*>(QString::fromLatin1(id))->isEnabled(), id);
    }
    QCOMPARE(frame.ActiveView(), second);
    QTRY_VERIFY_WITH_TIMEOUT(!second->RunActive(), 20000);
    QCOMPARE(answerer.texts.size(), 1);
    QCOMPARE(frame.ActiveView(), second);
    QTRY_COMPARE(frame.focusWidget(), input);
    QVERIFY(!first->RunActive());
    QVERIFY(first->Results()->rowCount() == 0);
    QVERIFY(second->Results()->rowCount() > 0);

    // The next command goes to the same window: an incremental delete with two questions.
    QTest::keyClick(frame.focusWidget(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(second->RunActive());
    QTRY_VERIFY_WITH_TIMEOUT(!second->RunActive(), 20000);
    QCOMPARE(answerer.texts.size(), 3);
    QVERIFY(answerer.texts.back().contains(QStringLiteral("old")));
    QCOMPARE(frame.ActiveView(), second);
    QTRY_COMPARE(frame.focusWidget(), input);
    QCOMPARE(second->Set().form.list_kind, kovalt::kListDelete);
    QVERIFY(first->Set().form.list_kind != kovalt::kListDelete);
    QVERIFY(!std::filesystem::exists(f.Home() / "two" / "comp" / "old"));
    QVERIFY(std::filesystem::exists(f.Home() / "one" / "comp" / "old"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Kovalt - ") + second->Title());
  }

  void everyMenuItemIsEnabledWhenItCanWork() {
    // By item: enabled without a window, with a window of two folders, and after a compare
    // with a folder and a row selected.
    struct States {
      bool none, open, compared;
    };
    constexpr States kAlways{true, true, true};
    constexpr States kWithWindow{false, true, true};
    constexpr States kNever{false, false, false};
    constexpr States kWithRows{false, false, true};
    const std::map<QString, States> table = {
        {"57600", kAlways}, {"57601", kAlways}, {"57602", kWithWindow}, {"57603", kWithWindow},
        {"57604", kWithWindow}, {"32854", kWithWindow}, {"32840", kWithWindow},
        {"recent", kNever}, {"57665", kAlways},
        {"32773", kWithWindow}, {"32771", kWithWindow}, {"32772", kNever},
        {"32814", kWithRows}, {"32788", kWithRows}, {"32804", kWithWindow},
        {"32805", kWithWindow}, {"32796", kWithWindow}, {"32809", kNever},
        {"32784", kWithWindow}, {"32785", kNever}, {"32833", kWithWindow},
        {"32836", kWithWindow}, {"targets", kAlways}, {"32838", kWithWindow},
        {"32846", kWithWindow}, {"32847", kWithWindow}, {"32848", kWithWindow},
        {"32849", kWithWindow}, {"32850", kWithWindow}, {"32851", kWithWindow},
        {"32862", kWithWindow}, {"looks", kAlways}, {"285", kAlways}, {"286", kAlways},
        {"287", kAlways}, {"288", kAlways}, {"289", kAlways}, {"290", kAlways},
        {"295", kAlways}, {"296", kAlways}, {"297", kAlways}, {"298", kAlways},
        {"299", kAlways}, {"321", kAlways},
        {"archives", kAlways}, {"32806", kWithRows}, {"32813", kWithRows}, {"32812", kWithRows},
        {"32824", kAlways}, {"32808", kAlways}, {"32807", kAlways}, {"32834", kAlways},
        {"32815", kAlways}, {"32837", kAlways}, {"32810", kAlways}, {"32783", kAlways},
        {"32793", kWithWindow}, {"32794", kWithWindow}, {"32852", kWithWindow},
        {"57650", kWithWindow}, {"57651", kWithWindow}, {"32845", kWithWindow},
        {"windowList", kWithWindow},
        {"57667", kAlways}, {"57664", kAlways},
    };
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    auto check = [&](bool States::*state, const char* name) {
      frame.UpdateCommandUi();
      int items = 0;
      for (QAction* top : frame.menuBar()->actions()) {
        emit top->menu()->aboutToShow();  // the window list is made when its menu opens
        std::map<QMenu*, QSet<QChar>> letters;
        WalkMenu(top->menu(), [&](QMenu* menu, QAction* action) {
          const QString id = action->objectName();
          const auto row = table.find(id);
          QVERIFY2(row != table.end(), qPrintable(id + " " + action->text()));
          QVERIFY2(action->isEnabled() == row->second.*state,
                   qPrintable(QStringLiteral("%1: %2 %3").arg(name, id, action->text())));
          ++items;
          // Each letter leads to one item of its menu.
          const QChar letter = Mnemonic(action->text());
          if (letter.isNull()) return;
          QVERIFY2(!letters[menu].contains(letter), qPrintable(action->text()));
          letters[menu].insert(letter);
        });
      }
      QVERIFY(items >= 60);
    };
    check(&States::none, "no window");

    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = frame.NewDocument();
    view->AppendFolderEntry(Folder(base));
    view->AppendFolderEntry(Folder(comp));
    check(&States::open, "a window");

    QVERIFY(view->StartRun(kovalt::kRunCompare));
    QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);
    view->FolderList()->selectRow(1);
    view->ResultList()->selectRow(0);
    check(&States::compared, "compared");
  }

  void runKeysWorkWhereverTheFocusIs() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = frame.NewDocument();
    view->AppendFolderEntry(Folder(base));
    view->AppendFolderEntry(Folder(comp));
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // "除く" with an empty list: the filter input takes text and every file is compared.
    view->Filter()->SelectMode(kovalt::FilterKind::kExtension, 2);
    QVERIFY(view->StartRun(kovalt::kRunCompare));  // rows for Ctrl+H and Ctrl+E
    QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);

    QWidget* const inputs[] = {
        view->FolderInput(),  view->Filter()->Input(),       view->Filter()->SetCombo(),
        view->FolderList(),   view->ResultList(),
        view->findChild<QWidget*>(QStringLiteral("1021")),  // サブフォルダも対象にする
        view->findChild<QWidget*>(QStringLiteral("1022")),  // 全データ
        view->findChild<QWidget*>(QStringLiteral("1014")),  // the backup summary
    };
    // What each key does: a run starts at once, or a question comes first (answered with
    // Cancel).
    enum class Effect { kRuns, kAsks };
    const std::pair<Qt::Key, Effect> keys[] = {
        {Qt::Key_A, Effect::kRuns}, {Qt::Key_K, Effect::kRuns}, {Qt::Key_G, Effect::kAsks},
        {Qt::Key_D, Effect::kAsks}, {Qt::Key_H, Effect::kRuns}, {Qt::Key_E, Effect::kAsks},
        {Qt::Key_M, Effect::kAsks},
    };
    for (QWidget* input : inputs) {
      QVERIFY(input);
      for (const auto& [key, effect] : keys) {
        const QString where = input->objectName() + QLatin1Char(' ') + QChar(key);
        input->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        frame.UpdateCommandUi();
        f.Questions().answers = {kovalt::Answer::kCancel};
        const std::size_t asked = f.Questions().asked.size();
        QTest::keyClick(input, key, Qt::ControlModifier);
        if (effect == Effect::kRuns) {
          QVERIFY2(view->RunActive(), qPrintable(where));
          // Ctrl+B stops it from wherever the focus went.
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
          QVERIFY2(kovalt::g_bStop.load() == 1 || !view->RunActive(), qPrintable(where));
          QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);
          if (key == Qt::Key_K) {
            // The delete check leaves a delete list: a compare brings the update list back.
            QVERIFY(view->StartRun(kovalt::kRunCompare));
            QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);
          }
        } else {
          QVERIFY2(f.Questions().asked.size() == asked + 1, qPrintable(where));
          QVERIFY2(!view->RunActive(), qPrintable(where));
        }
      }
    }

    // The text fields keep select-all on Ctrl+Shift+A.
    QLineEdit* filter_input = view->Filter()->Input();
    filter_input->setFocus();
    filter_input->setText(QStringLiteral("jpg"));
    QTest::keyClick(filter_input, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(filter_input->selectedText(), QStringLiteral("jpg"));
    QVERIFY(!view->RunActive());
  }

  void qtsOwnTextsAreJapanese() {
    // An English or unset system locale still gets Japanese.
    QCOMPARE(gui::LoadQtTranslations(*qApp, {QStringLiteral("en-US"), QStringLiteral("C")}),
             QStringLiteral("ja"));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kovalt"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    QCOMPARE(QMessageBox(QMessageBox::Question, QString(), QString(),
                         QMessageBox::Yes | QMessageBox::No)
                 .button(QMessageBox::No)
                 ->text(),
             QStringLiteral("いいえ(&N)"));
  }

  void wholeTimesAndSizesShowAndTheListStartsAtTheTop() {
    GuiFixture f;
    f.App().settings.SIZE_MODE = 2;  // the widest size texts
    f.App().settings.showcmd = 3;
    gui::CMainFrame& frame = f.Frame();
    frame.resize(1280, 800);
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    for (int i = 0; i < 120; ++i) {
      GuiFixture::WriteFile(base / ("f" + std::to_string(1000 + i) + ".txt"),
                            static_cast<std::size_t>(i) * 997, i);
      if (i % 2 == 0) {
        GuiFixture::WriteFile(comp / ("f" + std::to_string(1000 + i) + ".txt"), 1, 0);
      }
    }
    gui::CKovaltView* view = frame.NewDocument();
    view->AppendFolderEntry(Folder(base));
    view->AppendFolderEntry(Folder(comp));
    if (!view->Results()->SizeColumns()) frame.Action(gui::kIdSizeColumns)->trigger();
    QVERIFY(view->StartRun(kovalt::kRunCompare));
    QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);
    QApplication::processEvents();

    // Every time and size text fits its column beside its image or letter box, as the row
    // painter lays it out (3 pixels of margin each side).
    gui::CFlistCtrl* list = view->ResultList();
    const QFontMetrics metrics(list->font());
    QFont bold = list->font();
    bold.setBold(true);
    const int letter_box = QFontMetrics(bold).height() + 2 + 2;
    for (int row = 0; row < view->Results()->rowCount(); ++row) {
      for (const int column : {2, 3, 4, 5}) {
        const QString text = view->Results()->index(row, column).data().toString();
        int needed = metrics.horizontalAdvance(text) + 6;
        if (column == 2) needed += 19;
        if (column == 4) needed += letter_box - metrics.horizontalAdvance(text.left(1));
        QVERIFY2(needed <= list->columnWidth(column), qPrintable(text));
      }
    }
    int total = 0;
    for (int column = 0; column < 7; ++column) total += list->columnWidth(column);
    QVERIFY(total <= list->viewport()->width());
    QVERIFY(list->columnWidth(0) >= 100);

    // A sort or a filter change fills the list anew and shows its first rows.
    list->scrollToBottom();
    QVERIFY(list->verticalScrollBar()->value() > 0);
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->horizontalHeader()->sectionViewportPosition(0) + 20, 5));
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    list->scrollToBottom();
    frame.Action(gui::kIdShowActions)->trigger();
    QCOMPARE(list->verticalScrollBar()->value(), 0);
  }

  void aDesktopCitizen() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    // The program's icon on every window, the about box included, sized to its title.
    QVERIFY(!QApplication::windowIcon().pixmap(32).isNull());
    QVERIFY(!frame.windowIcon().pixmap(32).isNull());
    gui::AboutBox about(&frame);
    QVERIFY(!about.windowIcon().isNull());
    QVERIFY(about.minimumWidth() > about.fontMetrics().horizontalAdvance(about.windowTitle()));

    // Tool bar: icons, and the menu's names with their keys as tips.
    auto* tools = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
    QCOMPARE(tools->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (QAction* action : tools->actions()) {
      if (action->isSeparator()) continue;
      QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
      QVERIFY2(!action->toolTip().contains(QLatin1Char('&')), qPrintable(action->toolTip()));
    }
    QCOMPARE(frame.Action(gui::kIdCompare)->toolTip(), QStringLiteral("同期処理確認 (Ctrl+A)"));
    QCOMPARE(frame.Action(gui::kIdFileOpen)->toolTip(), QStringLiteral("開く (Ctrl+O)"));

    // The window menu lists the open windows and brings one to the front.
    gui::CKovaltView* first = frame.NewDocument();
    gui::CKovaltView* second = frame.NewDocument();
    QMenu* windows = nullptr;
    for (QAction* top : frame.menuBar()->actions()) {
      if (top->text() == QStringLiteral("ウィンドウ(&W)")) windows = top->menu();
    }
    QVERIFY(windows);
    emit windows->aboutToShow();
    QList<QAction*> listed;
    for (QAction* action : windows->actions()) {
      if (action->objectName() == QStringLiteral("windowList")) listed << action;
    }
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed[0]->text(), QStringLiteral("&1 ") + first->Title());
    QVERIFY(listed[1]->isChecked());
    listed[0]->trigger();
    QCOMPARE(frame.ActiveView(), first);
    QCOMPARE(frame.windowTitle(), QStringLiteral("Kovalt - ") + first->Title());

    // F1 opens the help page that ships with the program in the desktop's browser.
    UrlCatcher catcher;
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    QTest::keyClick(first->FolderInput(), Qt::Key_F1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls.size(), 1);
    const QString page = catcher.urls.front().toLocalFile();
    QVERIFY2(page.endsWith(QStringLiteral("hlphtm/kovalt_local.html")), qPrintable(page));
    QFile html(page);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(html.readAll());
    for (const char* topic : {"同期セット", "同期処理開始", "結果リスト", "環境設定"}) {
      QVERIFY2(help.contains(QString::fromUtf8(topic)), topic);
    }

    // The menu key opens the row menu at the current row.
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    first->AppendFolderEntry(Folder(base));
    first->AppendFolderEntry(Folder(comp));
    QVERIFY(first->StartRun(kovalt::kRunCompare));
    QTRY_VERIFY_WITH_TIMEOUT(!first->RunActive(), 20000);
    gui::CFlistCtrl* list = first->ResultList();
    list->selectRow(2);
    QContextMenuEvent key_menu(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    const QRect row = list->visualRect(first->Results()->index(2, 0));
    const QPoint at = list->viewport()->mapFromGlobal(list->MenuPosition(&key_menu));
    QVERIFY(at.y() >= row.top() && at.y() <= row.bottom() + 1);

    // The status panes go back to their first texts with the last window.
    frame.UpdateCommandUi();
    QCOMPARE(frame.Status()->Pane(4)->text(), QStringLiteral("4 File(s)"));
    first->SetModified(false);
    second->SetModified(false);
    frame.Mdi()->closeAllSubWindows();
    QTRY_COMPARE(frame.Views().size(), 0);
    frame.UpdateCommandUi();
    QCOMPARE(frame.Status()->Pane(1)->text(), QStringLiteral("Information 1"));
    QCOMPARE(frame.Status()->Pane(2)->text(), QStringLiteral("Informaition 2"));
    QCOMPARE(frame.Status()->Pane(4)->text(), QStringLiteral("Result of List count"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Kovalt"));

    // The dark look greys disabled controls.
    frame.Action(gui::kIdLookOffice2007Black)->trigger();
    const QPalette dark = QApplication::palette();
    QVERIFY(dark.color(QPalette::Disabled, QPalette::WindowText) !=
            dark.color(QPalette::Active, QPalette::WindowText));
    QVERIFY(dark.color(QPalette::Disabled, QPalette::Text) !=
            dark.color(QPalette::Active, QPalette::Text));
    frame.Action(gui::kIdLookOffice2007Blue)->trigger();
  }

  void aLinuxSetIsNamedWithoutALeadingDash() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* view = frame.NewDocument();
    QLineEdit* input = view->FolderInput()->lineEdit();
    input->setText(QStringLiteral("/tmp/data/基準フォルダ"));
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(view->Title(), QStringLiteral("tmp-data-基準フォルダ)"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Kovalt - tmp-data-基準フォルダ)"));

    // A title that still starts with "-" is not offered as a file name as it is.
    view->SetTitle(QStringLiteral("--old"));
    QString offered;
    QTimer::singleShot(100, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        offered = dialog->selectedFiles().value(0);
        dialog->reject();
      }
    });
    frame.Action(gui::kIdFileSaveAs)->trigger();
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("old.kvt"));
  }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
