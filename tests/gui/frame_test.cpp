// The main frame: command enable rules bound to the idle flag, the status bar's codes,
// dropped files, child windows, window looks, the recently used list and single instance.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

#include "core/param/run_flags.h"
#include "gui/command_ids.h"
#include "gui/ex_status_bar.h"
#include "gui/gui_front_end.h"
#include "gui/kovalt_view.h"
#include "gui/recent_files.h"
#include "gui/result_table_model.h"
#include "gui/single_instance.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace gui = kovalt::gui;

namespace {

// Restores the idle flag however a test ends.
struct IdleGuard {
  // The flag is set back to 1, the idle value, because a failing QVERIFY returns from the slot
  // before the test's own reset.
  ~IdleGuard() { kovalt::g_bIdle.store(1); }
};

}  // namespace

class FrameTest : public QObject {
  Q_OBJECT

 private slots:
  void runCommandsFollowTheIdleFlag() {
    GuiFixture f;
    IdleGuard guard;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* view = frame.NewDocument();
    // These six are the commands that must all turn off while a worker runs. The loop reports the
    // failing id.
    const int run_commands[] = {gui::kIdCompare,     gui::kIdSynchronise, gui::kIdListCompare,
                                gui::kIdListSync,    gui::kIdDeleteCheck,
                                gui::kIdIncrementalDelete};
    // Enable states are read only after UpdateCommandUi recomputes them. The test calls it again
    // after every change to g_bIdle.
    frame.UpdateCommandUi();
    // Idle with an empty list: the list commands wait for rows.
    QVERIFY(frame.Action(gui::kIdCompare)->isEnabled());
    QVERIFY(!frame.Action(gui::kIdStop)->isEnabled());
    QVERIFY(!frame.Action(gui::kIdListSync)->isEnabled());
    QVERIFY(!frame.Action(gui::kIdListCompare)->isEnabled());

    kovalt::g_bIdle.store(0);  // a worker runs
    frame.UpdateCommandUi();
    for (const int id : run_commands) {
      QVERIFY2(!frame.Action(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    QVERIFY(frame.Action(gui::kIdStop)->isEnabled());
    // Unlike the six run commands, this command stays enabled during a run.
    QVERIFY(frame.Action(gui::kIdMakeFoldersAndCopy)->isEnabled());

    // The stop command sets the stop flag.
    kovalt::g_bStop.store(0);
    frame.Action(gui::kIdStop)->trigger();
    // Stop stores 1 in g_bStop. The flag is cleared right after so the later run is not seen as
    // stopped.
    QCOMPARE(kovalt::g_bStop.load(), 1);
    kovalt::g_bStop.store(0);
    kovalt::g_bIdle.store(1);

    // With rows shown the list commands come back.
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    view->AppendFolderEntry(QString::fromStdString(base.string() + "/"));
    view->AppendFolderEntry(QString::fromStdString(comp.string() + "/"));
    // The run finishes on its own, and QTRY polls for up to 20 s while processing events until
    // RunActive is false.
    QVERIFY(view->StartRun(0));
    QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);
    frame.UpdateCommandUi();
    QVERIFY(view->Results()->rowCount() > 0);
    // Once the table has rows and the frame is idle, both list commands become enabled.
    QVERIFY(frame.Action(gui::kIdListSync)->isEnabled());
    QVERIFY(frame.Action(gui::kIdListCompare)->isEnabled());
  }

  void workerQuestionsAreAskedOnTheUiThreadWhileTheWorkerWaits() {
    // A questioner that notes the thread it is asked on.
    struct ThreadNoting : kovalt::Questioner {
      QThread* asked_on = nullptr;
      kovalt::Answer Ask(std::string_view, std::string_view, kovalt::QuestionButtons,
                         kovalt::QuestionIcon) override {
        asked_on = QThread::currentThread();
        return kovalt::Answer::kNo;
      }
    } noting;
    GuiFixture f;
    f.App().questioner = &noting;
    gui::CKovaltView* view = f.Frame().NewDocument();
    gui::GuiFrontEnd front_end(view);
    std::atomic<int> answer{-1};
    // Ask is called from a second thread. The answer only arrives after the question has been put
    // on the main thread.
    std::thread worker([&] {
      answer = static_cast<int>(front_end.Ask("上書きしますか？", "Kovalt",
                                              kovalt::QuestionButtons::kYesNo,
                                              kovalt::QuestionIcon::kQuestion));
    });
    // QTRY_COMPARE processes events while it polls. That is the only way the main thread, blocked
    // in this test, can handle the worker's question.
    QTRY_COMPARE(answer.load(), static_cast<int>(kovalt::Answer::kNo));
    worker.join();
    // The questioner ran on the test's thread and not on the worker's.
    QCOMPARE(noting.asked_on, QThread::currentThread());
  }

  void statusBarColourCodesAndProgress() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    gui::CExStatusBar* bar = frame.Status();
    QCOMPARE(bar->Pane(1)->text(), QStringLiteral("Information 1"));
    QCOMPARE(bar->Pane(2)->text(), QStringLiteral("Informaition 2"));
    QCOMPARE(bar->Pane(3)->text(), QStringLiteral("Progress Area"));
    QCOMPARE(bar->Pane(4)->text(), QStringLiteral("Result of List count"));
    frame.ShowStatus(QStringLiteral("message"), 0);
    QCOMPARE(bar->Pane(0)->text(), QStringLiteral("message"));
    // Code 4 writes pane 4 and paints its background (234, 182, 182).
    frame.ShowStatus(QStringLiteral("warned"), 4);
    QCOMPARE(bar->Pane(4)->text(), QStringLiteral("warned"));
    QCOMPARE(bar->Pane(4)->palette().color(QPalette::Window), QColor(234, 182, 182));
    // Code 9 is ignored: neither pane 0 nor pane 4 changes.
    frame.ShowStatus(QStringLiteral("ignored"), 9);
    QCOMPARE(bar->Pane(4)->text(), QStringLiteral("warned"));
    QCOMPARE(bar->Pane(0)->text(), QStringLiteral("message"));

    // Mode 0 shows the bar with the given maximum, mode 1 sets its value, and mode 2 hides it.
    frame.StatusProgress(0, 400);
    QVERIFY(bar->ProgressBar()->isVisible());
    QCOMPARE(bar->ProgressBar()->maximum(), 400);
    frame.StatusProgress(1, 100);
    QCOMPARE(bar->ProgressBar()->value(), 100);
    frame.StatusProgress(2, 0);
    QVERIFY(!bar->ProgressBar()->isVisible());
  }

  void droppedPathsGoToTheActiveWindow() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* view = frame.NewDocument();
    std::filesystem::create_directories(f.Home() / "dropped");
    kovalt::test::GuiFixture::WriteFile(f.Home() / "note.txt", 5, 0);
    // Of the four drops, two are kept. The existing folder gets a trailing slash, and the missing
    // "absent.zip" is kept as typed. The existing file note.txt and the missing "absent" are not
    // added.
    frame.HandleDroppedPath(QString::fromStdString((f.Home() / "dropped").string()));
    frame.HandleDroppedPath(QString::fromStdString((f.Home() / "absent.zip").string()));
    frame.HandleDroppedPath(QString::fromStdString((f.Home() / "note.txt").string()));
    frame.HandleDroppedPath(QString::fromStdString((f.Home() / "absent").string()));
    const auto& folders = view->Set().doc.folders;
    QCOMPARE(folders.size(), std::size_t{2});
    QCOMPARE(folders[0].address, (f.Home() / "dropped").string() + "/");
    QCOMPARE(folders[1].address, (f.Home() / "absent.zip").string());

    // A settings file opens a window of its own.
    const QString path = QString::fromStdString((f.Home() / "dropped.kvt").string());
    QVERIFY(view->SaveTo(path));
    frame.Mdi()->closeAllSubWindows();
    // The subwindows close through event processing, so the view count is polled.
    QTRY_COMPARE(frame.Views().size(), 0);
    // A dropped .kvt file opens a new window holding its two folders instead of being added as an
    // entry.
    frame.HandleDroppedPath(path);
    QCOMPARE(frame.Views().size(), 1);
    QCOMPARE(frame.Views().front()->Set().doc.folders.size(), std::size_t{2});
  }

  void unsavedWindowAsksBeforeClosing() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    gui::CKovaltView* view = frame.NewDocument();
    view->AppendFolderEntry(QStringLiteral("/srv/a/"));
    // Cancel on the save question keeps the window open. A later No closes it without saving.
    f.Questions().answers = {kovalt::Answer::kCancel};
    frame.Mdi()->closeAllSubWindows();
    QCOMPARE(frame.Views().size(), 1);
    QCOMPARE(f.Questions().asked.back().text, std::string("Kovalt1 への変更を保存しますか?"));
    f.Questions().answers = {kovalt::Answer::kNo};
    frame.Mdi()->closeAllSubWindows();
    QTRY_COMPARE(frame.Views().size(), 0);
  }

  void childWindowSizeSettings() {
    GuiFixture f;
    f.App().settings.bChildNoMax = 1;
    // iWide is text. With bChildNoMax 1 the new child is 600 pixels wide and not maximized, while
    // the default fixture `g` opens it maximized.
    f.App().settings.iWide = "600";
    gui::CMainFrame& frame = f.Frame();
    frame.NewDocument();
    QMdiSubWindow* child = frame.Mdi()->subWindowList().front();
    QCOMPARE(child->width(), 600);
    QVERIFY(!child->isMaximized());

    GuiFixture g;
    g.Frame().NewDocument();
    QVERIFY(g.Frame().Mdi()->subWindowList().front()->isMaximized());
  }

  void windowLookIsStored() {
    GuiFixture f;
    f.Frame().Action(gui::kIdLookOfficeXp)->trigger();
    // Choosing a look stores its number, 286 here, in the settings and in the user "Settings"
    // group, and checks only that look's action.
    QCOMPARE(f.App().settings.ApplicationLook, 286);
    QCOMPARE(f.App().stores.User().GetInt("Settings", "ApplicationLook", 0), 286LL);
    QVERIFY(f.Frame().Action(gui::kIdLookOfficeXp)->isChecked());
    QVERIFY(!f.Frame().Action(gui::kIdLookOffice2007Blue)->isChecked());
  }

  void recentListKeepsFourteenNewestFirst() {
    GuiFixture f;
    gui::RecentFiles recent(f.App().stores.User());
    // After fifteen adds the list holds 15 down to 2, since 1 drops off the fourteen-entry cap.
    // Re-adding 3 moves it to the front without duplication: 3, 15, 14, …
    for (int i = 1; i <= 15; ++i) recent.Add(QStringLiteral("/sets/%1.kvt").arg(i));
    recent.Add(QStringLiteral("/sets/3.kvt"));
    gui::RecentFiles reloaded(f.App().stores.User());
    reloaded.Load();
    QCOMPARE(reloaded.Entries().size(), 14);
    QCOMPARE(reloaded.Entries().front(), QStringLiteral("/sets/3.kvt"));
    QCOMPARE(reloaded.Entries()[1], QStringLiteral("/sets/15.kvt"));
    QVERIFY(!reloaded.Entries().contains(QStringLiteral("/sets/1.kvt")));
  }

  void secondStartHandsItsFileOver() {
    // The process id in the name keeps concurrent test runs from reaching each other's listener.
    const QString name = QStringLiteral("kovalt-test-%1").arg(QCoreApplication::applicationPid());
    gui::SingleInstance second(name);
    // With no listener, HandOver returns false.
    QVERIFY(!second.HandOver(QStringLiteral("/x.kvt")));  // nobody listens yet

    gui::SingleInstance first(name);
    QVERIFY(first.Listen());
    QSignalSpy received(&first, &gui::SingleInstance::Received);
    // The hand-over waits for the answer, so the first instance runs on a thread of its own.
    bool handed = false;
    QThread* thread = QThread::create([&] {
      gui::SingleInstance later(name);
      handed = later.HandOver(QStringLiteral("/sets/job.kvt"));
    });
    thread->start();
    // The signal is delivered only while this thread processes events, which QTRY does during its
    // polling.
    QTRY_COMPARE(received.count(), 1);
    QVERIFY(thread->wait(5000));
    delete thread;
    QVERIFY(handed);
    // The first argument of Received carries the handed-over path unchanged.
    QCOMPARE(received.front().front().toString(), QStringLiteral("/sets/job.kvt"));
  }
};

QTEST_MAIN(FrameTest)
#include "frame_test.moc"
