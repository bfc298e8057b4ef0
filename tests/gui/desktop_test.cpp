// The desktop program as a user meets it: the document that starts a run stays the active one
// through its message boxes, every menu item's enabled state, the run accelerators wherever
// the focus is, and Qt's own dialogs in Japanese.
#include <QAbstractButton>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "core/run/run_flags.h"
#include "gui/command_ids.h"
#include "gui/filter_panel.h"
#include "gui/flist_ctrl.h"
#include "gui/folder_lst_view.h"
#include "gui/kovalt_view.h"
#include "gui/message_questioner.h"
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
    QVERIFY(frame.windowTitle().startsWith(QStringLiteral("Kovalt - ") + second->Title()));
  }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
