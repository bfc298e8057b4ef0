// The desktop program used roughly: windows closed and opened while a run works, run keys
// pressed twice, in another window's dialogs or with no window, an address edit still open
// when a run starts, help pages in odd folders and names a file dialog must not be offered.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "core/param/run_flags.h"
#include "gui/command_ids.h"
#include "gui/folder_lst_view.h"
#include "gui/help_page.h"
#include "gui/kovalt_view.h"
#include "gui/result_table_model.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace gui = kovalt::gui;

namespace {

QString Folder(const std::filesystem::path& path) {
  return QString::fromStdString(path.string() + "/");
}

// A window over a base folder and a comparison folder with files to list.
gui::CKovaltView* SetWithWork(GuiFixture& f, const std::string& name, int files = 3) {
  const auto base = f.Home() / name / "base";
  const auto comp = f.Home() / name / "comp";
  kovalt::test::MakeComparedPair(base, comp);
  for (int i = 0; i < files; ++i) {
    GuiFixture::WriteFile(base / "many" / ("f" + std::to_string(i) + ".txt"), 10, i);
  }
  gui::CKovaltView* view = f.Frame().NewDocument();
  view->AppendFolderEntry(Folder(base));
  view->AppendFolderEntry(Folder(comp));
  view->Set().form.include_subfolders = 1;
  view->SetModified(false);
  return view;
}

// The file name the next save dialog offers; the dialog is cancelled.
QString OfferedName(gui::CMainFrame& frame, int command) {
  QString offered = QStringLiteral("<no dialog>");
  QTimer::singleShot(100, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
      dialog->reject();
    }
  });
  frame.HandleCommand(command);
  return offered;
}

}  // namespace

class HostileUseTest : public QObject {
  Q_OBJECT

 private slots:
  void windowsComeAndGoWhileARunWorks() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* first = SetWithWork(f, "one");
    gui::CKovaltView* second = SetWithWork(f, "two", 400);
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QWidget* input = second->FolderInput();
    input->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), input);

    // The key pressed twice starts one run.
    QTest::keyClick(input, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(second->RunActive());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!first->RunActive());

    // Another window opened and closed meanwhile; then the working one is closed: it stays
    // until its run has stopped, then goes.
    gui::CKovaltView* third = frame.NewDocument();
    frame.HandleCommand(gui::kIdFileClose);
    QTRY_VERIFY(!frame.Views().contains(third));
    frame.Mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    frame.HandleCommand(gui::kIdFileClose);
    QTRY_VERIFY_WITH_TIMEOUT(!frame.Views().contains(second), 20000);
    QCOMPARE(frame.Views(), QList<gui::CKovaltView*>{first});
    QCOMPARE(frame.ActiveView(), first);

    // With no window the keys do nothing.
    first->SetModified(false);
    frame.Mdi()->closeAllSubWindows();
    QTRY_VERIFY(frame.Views().isEmpty());
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_G, Qt::Key_K, Qt::Key_D, Qt::Key_B}) {
      QTest::keyClick(&frame, key, Qt::ControlModifier);
    }
    QVERIFY(f.Questions().asked.empty());
  }

  void anotherWindowsDialogKeepsItsKeys() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* view = SetWithWork(f, "one");
    QFileDialog dialog(&frame);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(QStringLiteral("abc"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(name->selectedText(), QStringLiteral("abc"));
    QTest::keyClick(name, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(!view->RunActive());
    dialog.reject();
  }

  void anAddressBeingEditedIsTheOneTheRunUses() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* view = SetWithWork(f, "one");
    const auto other = f.Home() / "other";
    std::filesystem::create_directories(other);
    // What a compare with the new comparison folder lists.
    gui::CKovaltView* reference = frame.NewDocument();
    reference->AppendFolderEntry(Folder(f.Home() / "one" / "base"));
    reference->AppendFolderEntry(Folder(other));
    reference->Set().form.include_subfolders = 1;
    QVERIFY(reference->StartRun(kovalt::kRunCompare));
    QTRY_VERIFY_WITH_TIMEOUT(!reference->RunActive(), 20000);
    const int expected_rows = reference->Results()->rowCount();

    frame.Mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    gui::CFolderLstView* list = view->FolderList();
    const QModelIndex entry = list->model()->index(1, 0);
    list->setFocus();
    list->setCurrentIndex(entry);
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText(Folder(other));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(view->RunActive());
    QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);
    QCOMPARE(QString::fromStdString(view->Set().doc.folders[1].address), Folder(other));
    QCOMPARE(view->Results()->rowCount(), expected_rows);
  }

  void helpPagesInOddFolders() {
    QTemporaryDir temp;
    const QString odd = temp.path() + QStringLiteral("/a b #?%20/ヘルプ");
    QVERIFY(QDir().mkpath(odd + QStringLiteral("/hlphtm")));
    QFile page(odd + QStringLiteral("/hlphtm/kovalt_local.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    const QString found =
        gui::HelpPagePath({temp.path() + QStringLiteral("/absent"), odd + QStringLiteral("/hlphtm")});
    QCOMPARE(found, QFileInfo(page).canonicalFilePath());
    // The address names exactly that file; nothing of it is read as a query or a fragment.
    const QUrl url = QUrl::fromLocalFile(found);
    QVERIFY(url.query().isEmpty() && url.fragment().isEmpty());
    QCOMPARE(url.toLocalFile(), found);
    QVERIFY(gui::HelpPagePath({temp.path() + QStringLiteral("/absent")}).isEmpty());
  }

  void theOfferedFileNameIsOneSafeName() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* view = frame.NewDocument();
    // A folder name with a line break, a tab and a dot pair.
    view->AppendFolderEntry(QStringLiteral("/data/a\nb\tc/../x/"));
    frame.HandleCommand(gui::kIdRecordName);
    QVERIFY(view->Title().contains(QLatin1Char('\n')));
    // The path is the bare name: a save asks where, rather than writing into the program's
    // working folder.
    const QString cwd_copy = QDir::current().filePath(view->Path());
    QString offered = OfferedName(frame, gui::kIdFileSave);
    QVERIFY(!QFileInfo::exists(cwd_copy));
    QVERIFY2(offered != QStringLiteral("<no dialog>"), "saved without asking");
    QVERIFY(f.Questions().asked.empty());

    // A very long name is cut to what one file name can hold.
    view->AppendFolderEntry(QStringLiteral("/") + QString(300, QChar(0x57FA)) +
                            QStringLiteral("/"));
    frame.HandleCommand(gui::kIdRecordName);
    offered = OfferedName(frame, gui::kIdFileSaveAs);
    for (const QString& name : {offered, OfferedName(frame, gui::kIdFileSave)}) {
      QVERIFY2(name.endsWith(QStringLiteral(".kvt")), qPrintable(name));
      QVERIFY(name.toUtf8().size() <= 255);
      QVERIFY(!name.contains(QChar::ReplacementCharacter));
      for (const QChar c : name) QVERIFY(c.unicode() >= 0x20 && c != QLatin1Char('/'));
      QVERIFY(!name.startsWith(QLatin1Char('-')) && !name.startsWith(QLatin1Char('.')));
    }
  }
};

QTEST_MAIN(HostileUseTest)
#include "hostile_use_test.moc"
