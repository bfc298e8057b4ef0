// The dialogs and launches as the main program reaches them: menu commands of the real frame
// open the sheets, their OK reaches the open forms, the CSV command writes the rows the list
// shows, the row commands and the double click start the launch tools, and the create-archive
// commands pack the listed rows into the archive the file dialog names.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

#include "core/param/run_flags.h"
#include "gui/command_ids.h"
#include "gui/ex_status_bar.h"
#include "gui/folder_lst_view.h"
#include "gui/main_frame.h"
#include "gui/flist_ctrl.h"
#include "gui/kovalt_view.h"
#include "gui/result_table_model.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace gui = kovalt::gui;
namespace stdfs = std::filesystem;

namespace {

std::string Read(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs act on the next modal dialog of type T once it is up (the command's exec blocks).
template <typename T>
void WhenModal(QObject* owner, std::function<void(T*)> act) {
  // The timer is parented to owner so it is cleaned up with it even if no dialog ever comes up.
  // Polling every 10 ms is needed because the command's exec blocks the test, and only the event
  // loop inside that exec still runs timer callbacks.
  auto* poll = new QTimer(owner);
  QObject::connect(poll, &QTimer::timeout, owner, [poll, act] {
    // activeModalWidget is the topmost modal widget. qobject_cast gives null both when none is up
    // and when one of another type is on top, so the poll simply tries again on the next tick.
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    // Stopping before act keeps the callback from firing again while act runs its own dialogs.
    // deleteLater defers the deletion because this code is running inside the timer's own timeout
    // signal.
    poll->stop();
    poll->deleteLater();
    act(dialog);
  });
  poll->start(10);
}

// Assumes the dialog has a button box with an Ok button; if either is missing, the test crashes on
// a null pointer.
void PressOk(QWidget* dialog) {
  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// A form showing the compare of MakeComparedPair, with the size columns on.
gui::CKovaltView* ComparedForm(GuiFixture& f) {
  const auto base = f.Home() / "base";
  const auto comp = f.Home() / "comp";
  kovalt::test::MakeComparedPair(base, comp);
  gui::CKovaltView* view = f.Frame().NewDocument();
  // The trailing slash marks each entry as a folder. base is added first and comp second, which
  // makes them folder rows 0 and 1 in the later tests.
  view->AppendFolderEntry(QString::fromStdString(base.string() + "/"));
  view->AppendFolderEntry(QString::fromStdString(comp.string() + "/"));
  // Returning null on a failed start or a 20 s timeout lets the caller's QVERIFY(view) fail
  // instead of hanging.
  if (!view->StartRun(0)) return nullptr;
  if (!QTest::qWaitFor([view] { return !view->RunActive(); }, 20000)) return nullptr;
  return view;
}

// Scans the result rows in order and returns -1 when no row has the path; the tests use -1 to
// check that a row is hidden.
int ItemOf(gui::CKovaltView* view, const std::string& relative_path) {
  for (int item = 0; item < view->Results()->rowCount(); ++item) {
    const kovalt::CResultRow* row = view->Results()->RowAt(item);
    if (row && row->relative_path == relative_path) return item;
  }
  return -1;
}

// A tool that writes each argument on a line of args.out beside itself.
stdfs::path RecordingTool(const stdfs::path& home) {
  const stdfs::path program = home / "tools" / "record";
  stdfs::create_directories(program.parent_path());
  std::ofstream(program) << "#!/bin/sh\n"
                            "out=\"${0%/*}/args.out\"\n"
                            ": > \"$out.part\"\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
                            "mv \"$out.part\" \"$out\"\n";
  ::chmod(program.c_str(), 0755);
  return program;
}

// Waits for the recording tool's arguments and removes them for the next launch.
QString RecordedArguments(const stdfs::path& program) {
  const stdfs::path out = program.parent_path() / "args.out";
  // After 10 s this returns "?", which never contains the expected path, so the caller's QVERIFY2
  // fails and shows the path it expected.
  if (!QTest::qWaitFor([&] { return stdfs::exists(out); }, 10000)) return QStringLiteral("?");
  const QString text = QString::fromStdString(Read(out));
  // Removing the file makes the next call wait for a new launch instead of reading the old
  // arguments.
  stdfs::remove(out);
  return text;
}

}  // namespace

// Each slot builds its own GuiFixture, so no settings, ini values or documents carry over from one
// test to the next.
class DialogCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void environmentSheetStoresAndEveryFormShowsTheNewSizeMode() {
    GuiFixture f;
    gui::CKovaltView* view = ComparedForm(f);
    QVERIFY(view);
    // Runs the command only when the size columns are off, because the command switches them on
    // and off.
    if (!view->Results()->SizeColumns()) view->OnCommand(gui::kIdSizeColumns);
    // Finds the base-size column by its role rather than by position, then takes the cell in the
    // a.txt row.
    const QModelIndex size_cell = [&] {
      for (int column = 0; column < view->Results()->columnCount(); ++column) {
        if (view->Results()->ColumnAt(column) == kovalt::ResultColumn::kBaseSize) {
          return view->Results()->index(ItemOf(view, "a.txt"), column);
        }
      }
      return QModelIndex();
    }();
    QVERIFY(size_cell.isValid());
    // Before the sheet runs, the size is shown as a plain byte count.
    QCOMPARE(size_cell.data().toString(), QStringLiteral("3000"));

    // The handler must be registered before trigger, because trigger blocks inside exec until the
    // handler closes the sheet.
    WhenModal<QDialog>(this, [](QDialog* sheet) {
      sheet->findChild<QAbstractButton*>(QStringLiteral("1041"))->click();  // 9,999.99KB
      PressOk(sheet);
    });
    f.Frame().Action(gui::kIdEnvironment)->trigger();

    // The chosen size mode is saved as 1 under SORT_OPTION/SIZE_MODE in the ini store.
    QCOMPARE(f.App().stores.Ini().GetInt("SORT_OPTION", "SIZE_MODE", -1), 1LL);
    // The same index is read again: the open form reformats its existing cells without the test
    // rebuilding the view.
    QVERIFY2(size_cell.data().toString().contains(QStringLiteral("KB")),
             qPrintable(size_cell.data().toString()));
  }

  void setSheetsMarkTheDocumentAndRefreshTheForm() {
    GuiFixture f;
    gui::CKovaltView* view = f.Frame().NewDocument();
    auto* summary = view->findChild<QLineEdit*>(QStringLiteral("1014"));
    auto* compressed = view->findChild<QCheckBox*>(QStringLiteral("1020"));
    // The end of the summary line follows the log setting.
    QVERIFY(summary->text().endsWith(QStringLiteral("Log:Off")));

    // Cancel leaves the document as it was.
    WhenModal<QDialog>(this, [](QDialog* dialog) { dialog->reject(); });
    f.Frame().Action(gui::kIdLogSettings)->trigger();
    // Cancelling the sheet leaves the document unmodified.
    QVERIFY(!view->Modified());

    WhenModal<QDialog>(this, [](QDialog* dialog) {
      // Confirms that the command opened the expected dialog before clicking inside it.
      QCOMPARE(dialog->objectName(), QStringLiteral("141"));
      dialog->findChild<QAbstractButton*>(QStringLiteral("1040"))->click();  // make a log
      PressOk(dialog);
    });
    f.Frame().Action(gui::kIdLogSettings)->trigger();
    QVERIFY(summary->text().endsWith(QStringLiteral("Log:On")));
    QVERIFY(view->Modified());

    // Clearing the flag lets the next check show that the backup sheet's OK sets it again on its
    // own.
    view->SetModified(false);
    QVERIFY(!compressed->isChecked());
    WhenModal<QDialog>(this, [](QDialog* sheet) { PressOk(sheet); });
    f.Frame().Action(gui::kIdBackupSettings)->trigger();
    QVERIFY(compressed->isChecked());  // OK switches compressed backup on
    QVERIFY(view->Modified());
  }

  void csvCommandWritesOnlyTheShownRows() {
    GuiFixture f;
    gui::CKovaltView* view = ComparedForm(f);
    QVERIFY(view);
    QVERIFY(ItemOf(view, "b.txt") >= 0);
    // After this command, rows whose files are the same no longer show, so b.txt disappears and
    // a.txt stays.
    f.Frame().Action(gui::kIdShowActions)->trigger();
    QCOMPARE(ItemOf(view, "b.txt"), -1);  // the same file is no longer shown
    QVERIFY(ItemOf(view, "a.txt") >= 0);

    WhenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
      dialog->setDirectory(QString::fromStdString(f.Home().string()));
      // The name is typed without an extension; the export writes report.csv, which is the file
      // read below.
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QStringLiteral("report"));
      static_cast<QDialog*>(dialog)->accept();
    });
    f.Frame().Action(gui::kIdCsvExport)->trigger();

    const std::string csv = Read(f.Home() / "report.csv");
    QVERIFY2(csv.find("a.txt") != std::string::npos, csv.c_str());
    QVERIFY2(csv.find("b.txt") == std::string::npos, csv.c_str());
  }

  void rowCommandsAndDoubleClickStartTheirTools() {
    GuiFixture f;
    const stdfs::path tool = RecordingTool(f.Home());
    // Tool 2 is the recording script, so both the context command and the double click can be
    // checked through args.out.
    f.App().settings.kickAppName2 = tool.string();
    f.App().settings.doubleclickevnt = 1;  // the double click opens tool 2
    gui::CKovaltView* view = ComparedForm(f);
    QVERIFY(view);
    // The expected argument is the base-side path of a.txt.
    const QString a_file = QString::fromStdString((f.Home() / "base" / "a.txt").string());

    const int item = ItemOf(view, "a.txt");
    view->ResultList()->selectRow(item);
    // Emitting the signal reaches the same handler the context menu uses, without opening the
    // menu.
    emit view->ResultList()->RowCommand(gui::kIdTool2);  // the list's context menu
    QVERIFY2(RecordedArguments(tool).contains(a_file), qPrintable(a_file));

    // A tool that cannot be found is told; an unset one starts nothing, silently.
    f.App().settings.kickAppName3 = "/nonexistent/diff -u";
    const std::size_t asked = f.Questions().asked.size();
    emit view->ResultList()->RowCommand(gui::kIdTool3);
    QCOMPARE(f.Questions().asked.size(), asked + 1);
    // Tool 1 is not set in these settings, so the count of questions must not change.
    emit view->ResultList()->RowCommand(gui::kIdTool1);
    QCOMPARE(f.Questions().asked.size(), asked + 1);

    // The double click lands at the centre of the row's first cell.
    const QRect cell = view->ResultList()->visualRect(view->Results()->index(item, 0));
    QTest::mouseDClick(view->ResultList()->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY2(RecordedArguments(tool).contains(a_file), qPrintable(a_file));
  }

  void createArchiveCommandsPackTheRowsOfTheSelectedFolder() {
    GuiFixture f;
    gui::CKovaltView* view = ComparedForm(f);
    QVERIFY(view);
    const stdfs::path archive = f.Home() / "list.LZH";
    QAction* all_plain = f.Frame().Action(gui::kIdArchiveAllNoFolders);
    QAction* all_with_folder = f.Frame().Action(gui::kIdArchiveAllWithFolders);
    QAction* selected = f.Frame().Action(gui::kIdArchiveSelected);
    QCOMPARE(all_plain->text(), QStringLiteral("リストビュー内すべて(フォルダ属性なし)(&C)"));
    // Walks up the menu tree: an action's first associated object is the menu that holds it, and
    // that menu's own menuAction leads to its parent menu.
    auto* archive_menu = qobject_cast<QMenu*>(all_plain->associatedObjects().value(0));
    QVERIFY(archive_menu);
    QCOMPARE(archive_menu->title(), QStringLiteral("書庫作成(&K)"));
    auto* tools_menu =
        qobject_cast<QMenu*>(archive_menu->menuAction()->associatedObjects().value(0));
    QVERIFY(tools_menu);
    QCOMPARE(tools_menu->title(), QStringLiteral("ツール(&U)"));

    // No folder selected: the commands cannot run.
    view->FolderList()->clearSelection();
    // UpdateCommandUi recomputes the enabled states from the current selection; without this call
    // the actions keep their old state.
    f.Frame().UpdateCommandUi();
    QVERIFY(!all_plain->isEnabled());
    QVERIFY(!selected->isEnabled());

    // 32813 on the base folder: the dialog proposes base.LZH; a name typed without extension
    // gets .LZH.
    view->FolderList()->selectRow(0);
    f.Frame().UpdateCommandUi();
    QVERIFY(all_plain->isEnabled());
    QString proposed;
    WhenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("作成する圧縮ファイル名を入力してください。"));
      QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("LZHファイル(*.lzh)")});
      QCOMPARE(dialog->defaultSuffix(), QStringLiteral("LZH"));
      // Overwrite confirmation stays on; the second export below depends on that question
      // appearing.
      QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      // The proposed name is saved before the field is overwritten with "list".
      proposed = name->text();
      dialog->setDirectory(QString::fromStdString(f.Home().string()));
      name->setText(QStringLiteral("list"));
      static_cast<QDialog*>(dialog)->accept();
    });
    all_plain->trigger();
    // The proposed name is the selected folder's name plus .LZH; "list" typed without an extension
    // becomes list.LZH.
    QCOMPARE(proposed, QStringLiteral("base.LZH"));
    QCOMPARE(f.Frame().Status()->Pane(0)->text(),
             QStringLiteral("4個のファイルを書庫に格納しました。"));
    // Runs lhasa with a command letter on the archive and returns its output, or FAILED on a
    // nonzero exit, after waiting up to 20 s.
    const auto lhasa = [&](const char* command) {
      QProcess tool;
      tool.start(QStringLiteral("lhasa"),
                 {QString::fromLatin1(command), QString::fromStdString(archive.string())});
      tool.waitForFinished(20000);
      return tool.exitCode() == 0 ? QString::fromLocal8Bit(tool.readAllStandardOutput())
                                  : QStringLiteral("FAILED");
    };
    QString listing = lhasa("l");
    // The leading space matches only top-level names: "comp/a.txt" contains "/a.txt", not "
    // a.txt".
    for (const char* name : {"a.txt", "b.txt", "c.txt", "e.txt"}) {
      QVERIFY2(listing.contains(QStringLiteral(" ") + QLatin1String(name)), qPrintable(listing));
    }

    // 32806 on the comparison folder adds to the same archive (after the overwrite question),
    // under the folder's name; c.txt is not there and is passed over.
    view->FolderList()->selectRow(1);
    f.Frame().UpdateCommandUi();
    WhenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
      dialog->setDirectory(QString::fromStdString(f.Home().string()));
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QStringLiteral("list.LZH"));
      // The overwrite question comes up only after accept, so its poll is registered inside this
      // handler. The outer poll has already stopped, so the new timer is the one that finds the
      // message box.
      WhenModal<QMessageBox>(this, [](QMessageBox* question) {
        question->button(QMessageBox::Yes)->click();
      });
      static_cast<QDialog*>(dialog)->accept();
    });
    all_with_folder->trigger();
    // Three files, because c.txt does not exist in comp.
    QCOMPARE(f.Frame().Status()->Pane(0)->text(),
             QStringLiteral("3個のファイルを書庫に格納しました。"));
    listing = lhasa("l");
    // The top-level a.txt and c.txt from the first export are still listed, showing that the
    // second export added to the archive rather than replacing it.
    for (const char* name : {"comp/a.txt", "comp/b.txt", "comp/e.txt", " a.txt", " c.txt"}) {
      QVERIFY2(listing.contains(QLatin1String(name)), qPrintable(listing));
    }
    QVERIFY2(!listing.contains(QStringLiteral("comp/c.txt")), qPrintable(listing));
    // The "t" command checks the archive's integrity; only its exit code matters here.
    QVERIFY2(lhasa("t") != QStringLiteral("FAILED"), "lhasa t");

    // 32812: only the selected row; Cancel writes nothing.
    const std::string before = Read(archive);
    view->ResultList()->selectRow(ItemOf(view, "e.txt"));
    f.Frame().UpdateCommandUi();
    QVERIFY(selected->isEnabled());
    WhenModal<QFileDialog>(this, [](QFileDialog* dialog) { dialog->reject(); });
    selected->trigger();
    QCOMPARE(Read(archive), before);

    const stdfs::path one = f.Home() / "one.lzh";
    WhenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
      dialog->setDirectory(QString::fromStdString(f.Home().string()));
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QStringLiteral("one.lzh"));
      static_cast<QDialog*>(dialog)->accept();
    });
    selected->trigger();
    QCOMPARE(f.Frame().Status()->Pane(0)->text(),
             QStringLiteral("1個のファイルを書庫に格納しました。"));
    QProcess tool;
    // "pq" prints the stored e.txt to standard output. It must equal comp/e.txt, because the comp
    // folder is still the selected folder.
    tool.start(QStringLiteral("lhasa"), {QStringLiteral("pq"), QString::fromStdString(one.string()),
                                         QStringLiteral("e.txt")});
    QVERIFY(tool.waitForFinished(20000));
    QCOMPARE(tool.readAllStandardOutput(), QByteArray(Read(f.Home() / "comp" / "e.txt").c_str()));
  }
};

// QTEST_MAIN creates the QApplication that the widgets and the modal loops need.
QTEST_MAIN(DialogCommandsTest)
#include "dialog_commands_test.moc"
