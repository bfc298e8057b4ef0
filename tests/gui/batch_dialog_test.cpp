// The batch dialog reached through the main frame: editing rows with its commands and saving
// them, loading a batch file, the runs a batch row starts in a settings window, the runner's
// front end and the command line's exec and hide.
#include <QAction>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/batch/batch_edits.h"
#include "core/batch/batch_texts.h"
#include "core/batch/batch_writer.h"
#include "core/param/run_flags.h"
#include "gui/bmp_menu.h"
#include "gui/command_ids.h"
#include "gui/dialogs/ras_enum_dialog.h"
#include "gui/dialogs/set_wait_tm_dialog.h"
#include "gui/ex_status_bar.h"
#include "gui/gui_batch_front_end.h"
#include "gui/kovalt_view.h"
#include "gui/ml_list_ctrl.h"
#include "gui/multi_set.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace gui = kovalt::gui;
using kovalt::BatchRunOutcome;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A settings file whose synchronise copies base/a.txt into comp; returns its path.
std::filesystem::path SavedSet(GuiFixture& f, const std::string& name) {
  const auto base = f.Home() / (name + "_base");
  const auto comp = f.Home() / (name + "_comp");
  GuiFixture::WriteFile(base / "a.txt", 100, 30);
  std::filesystem::create_directories(comp);
  gui::CKovaltView* view = f.Frame().NewDocument();
  view->AppendFolderEntry(Q(base) + '/');
  view->AppendFolderEntry(Q(comp) + '/');
  const auto path = f.Home() / (name + ".kvt");
  if (!view->SaveTo(Q(path))) return {};
  view->parentWidget()->close();
  return path;
}

QStringList LogLines(gui::CMultiSet* dialog) {
  QStringList lines;
  for (int i = 0; i < dialog->StatusLog()->count(); ++i) {
    lines << dialog->StatusLog()->item(i)->text();
  }
  return lines;
}

}  // namespace

class BatchDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void commandsEditTheRowsAndSaveWritesTheCoreBytes() {
    GuiFixture f;
    gui::CMultiSet* dialog = f.Frame().BatchDialog();
    QCOMPARE(f.Frame().BatchDialog(), dialog);  // made once
    const auto kvt = f.Home() / "sets" / "data.kvt";
    const auto kvs = f.Home() / "job.kvs";
    dialog->SetPathChooser([&](int command) {
      return command == gui::kBatchIdSaveAs ? Q(kvs) : Q(kvt);
    });
    dialog->OnCommand(gui::kBatchIdInsert);
    dialog->OnCommand(gui::kBatchIdCsvOut);  // the new settings row is selected
    dialog->OnCommand(gui::kBatchIdWait);
    dialog->OnCommand(gui::kBatchIdShutdown);
    dialog->OnCommand(gui::kBatchIdFtpClose);
    dialog->OnCommand(gui::kBatchIdDisconnect);
    const kovalt::Batch& rows = dialog->Rows();
    QCOMPARE(rows.rows.size(), std::size_t{6});
    QCOMPARE(rows.rows[1].name, std::string("data.csv"));
    QCOMPARE(rows.rows[1].path, (f.Home() / "sets").string() + "/");
    QVERIFY(dialog->isWindowModified());
    QCOMPARE(dialog->List()->item(5, 2)->text(), QStringLiteral("切断"));
    QCOMPARE(dialog->List()->FirstSelected(), std::optional<std::size_t>(5));

    // In-place edits: the shutdown row's number becomes its name, another row's description.
    dialog->List()->item(3, 0)->setText(QStringLiteral("30"));
    QCOMPARE(QString::fromStdString(rows.rows[3].name), QStringLiteral("終了までの時間:30秒"));
    QCOMPARE(dialog->List()->item(3, 1)->text(), QStringLiteral("終了までの時間:30秒"));
    dialog->List()->item(0, 0)->setText(QStringLiteral("夜間の同期"));
    QCOMPARE(rows.rows[0].description, std::string("夜間の同期"));

    // The row menu: check marks on the row's kind and confirm items; choosing sets them.
    dialog->List()->SelectRows({0});
    std::unique_ptr<gui::CBmpMenu> menu(dialog->BuildRowMenu());
    QVERIFY(menu);
    QStringList checked;
    for (QAction* action : menu->actions()) {
      if (action->isChecked()) checked << action->objectName();
    }
    QCOMPARE(checked, QStringList({"32816", "32823"}));
    menu->findChild<QAction*>(QStringLiteral("32817"))->trigger();
    menu->findChild<QAction*>(QStringLiteral("32822"))->trigger();
    QCOMPARE(rows.rows[0].kind, kovalt::kBatchSynchronise);
    QCOMPARE(rows.rows[0].confirm, std::uint16_t{1});
    QCOMPARE(dialog->List()->item(0, 2)->text(), QStringLiteral("更新実行"));
    QCOMPARE(dialog->List()->item(0, 3)->text(), QStringLiteral("あり"));
    // A CSV row (kind 13 and up) offers no menu.
    dialog->List()->SelectRows({1});
    QVERIFY(!dialog->BuildRowMenu());

    // Delete and move: the FTP close row goes, the disconnect row moves up past the shutdown.
    dialog->List()->SelectRows({4});
    dialog->OnCommand(gui::kBatchIdDelete);
    dialog->List()->SelectRows({4});
    dialog->OnCommand(gui::kBatchIdUp);
    QCOMPARE(rows.rows[3].kind, kovalt::kBatchDisconnect);
    QCOMPARE(dialog->List()->FirstSelected(), std::optional<std::size_t>(3));

    // The same edits made on the core's model give the bytes the file must hold.
    kovalt::Batch expected;
    kovalt::AddSettingsRow(expected, kvt.string());
    kovalt::AddCsvRow(expected, 0);
    kovalt::AddWaitRow(expected);
    kovalt::AddShutdownRow(expected);
    kovalt::AddDisconnectRow(expected);
    kovalt::EditItemText(expected, 3, "30");
    kovalt::EditItemText(expected, 0, "夜間の同期");
    kovalt::SetRowKind(expected, 0, kovalt::kBatchSynchronise);
    kovalt::SetRowConfirm(expected, 0, 1);
    std::swap(expected.rows[3], expected.rows[4]);

    dialog->OnCommand(gui::kBatchIdSave);  // no name yet: saves as
    QCOMPARE(ReadAll(kvs), kovalt::WriteBatch(expected).bytes);
    QCOMPARE(dialog->FileName(), Q(kvs));
    QVERIFY(!dialog->isWindowModified());
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("1058"))->text(), Q(kvs));
  }

  void openingAskedToSaveEditsAndReadsTheFile() {
    GuiFixture f;
    gui::CMultiSet* dialog = f.Frame().BatchDialog();
    const auto kvs = f.Home() / "two.kvs";
    {
      std::ofstream out(kvs, std::ios::binary);
      out << "a\r\nx.kvt\r\n1\r\n0\r\n/p/x.kvt\r\nold\r\n\r\n\r\n"
             "b\x87\x82\r\nWAIT_TIME: 5\r\n15\r\n0\r\n"
             "\x92\xE8\x8B\x60\x82\xB5\x82\xBD\x8F\x88\x97\x9D\r\n\r\n\r\n\r\n";
    }
    dialog->OnCommand(gui::kBatchIdWait);
    f.Questions().answers = {kovalt::Answer::kNo};
    dialog->SetPathChooser([&](int) { return Q(kvs); });
    dialog->OnCommand(gui::kBatchIdOpen);
    QCOMPARE(f.Questions().asked.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(f.Questions().asked[0].text),
             QStringLiteral("すでに編集済みデータがありますが、記録しますか？"));
    QCOMPARE(dialog->Rows().rows.size(), std::size_t{2});
    QCOMPARE(dialog->List()->item(0, 2)->text(), QStringLiteral("更新実行"));
    QCOMPARE(dialog->List()->item(1, 4)->text(), QStringLiteral("定義した処理"));
    QVERIFY(!dialog->isWindowModified());
    // Saved unedited, the file keeps its bytes except the unused lines.
    QVERIFY(dialog->WriteFile(Q(f.Home() / "copy.kvs")));
    const std::string copy = ReadAll(f.Home() / "copy.kvs");
    // "№" has two codes in code page 932: the file's own one stays.
    QCOMPARE(dialog->List()->item(1, 0)->text(), QStringLiteral("b№"));
    QVERIFY(copy.find("b\x87\x82\r\n") != std::string::npos);
    QVERIFY(copy.find("old") == std::string::npos);

    // A file that is no batch file leaves the list empty and says why.
    std::ofstream(f.Home() / "bad.kvs", std::ios::binary) << std::string("\0\1\2", 3);
    dialog->LoadFile(Q(f.Home() / "bad.kvs"));
    QCOMPARE(dialog->List()->rowCount(), 0);
    QCOMPARE(f.Questions().asked.size(), std::size_t{2});
  }

  void pauseDialogAndCompactLayout() {
    GuiFixture f;
    gui::CMultiSet* dialog = f.Frame().BatchDialog();
    QCOMPARE(dialog->PauseMilliseconds(), 1000);
    dialog->OnCommand(gui::kBatchIdCompact);
    QVERIFY(dialog->Compact());
    QVERIFY(dialog->Action(gui::kBatchIdCompact)->isChecked());
    QVERIFY(dialog->Button(gui::kBatchIdRun)->isHidden() ||
            !dialog->Button(gui::kBatchIdRun)->isVisibleTo(dialog));
    dialog->OnCommand(gui::kBatchIdCompact);
    QVERIFY(!dialog->Compact());
    // The status button switches between the status line and the status log.
    dialog->show();
    dialog->ShowStatusText(QStringLiteral("1行完了"), true);
    QVERIFY(dialog->StatusLine()->isVisible());
    dialog->Button(gui::kBatchIdStatusToggle)->click();
    QVERIFY(dialog->StatusLog()->isVisible());
    QCOMPARE(LogLines(dialog), QStringList({"1行完了"}));
    // "閉じる" hides; the rows stay.
    dialog->OnCommand(gui::kBatchIdWait);
    dialog->Button(gui::kBatchIdClose)->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.Frame().BatchDialog()->Rows().rows.size(), std::size_t{1});
  }

  void pauseAndPhoneBookDialogs() {
    GuiFixture f;
    gui::CMultiSet* dialog = f.Frame().BatchDialog();
    QTimer::singleShot(0, [] {
      auto* wait = qobject_cast<gui::CSetWaitTmDlg*>(QApplication::activeModalWidget());
      if (!wait) return;
      wait->Edit()->setText(QStringLiteral("2500"));
      wait->accept();
    });
    dialog->OnCommand(gui::kBatchIdPause);
    QCOMPARE(dialog->PauseMilliseconds(), 2500);

    // Entries listed: the first is chosen; none: "選択" stays off; a failure is told.
    gui::CRasEnumDlg listed({{"社内VPN", "dial up"}, {}}, f.Questions(), dialog);
    QCOMPARE(listed.List()->count(), 2);
    QVERIFY(listed.ChooseButton()->isEnabled());
    listed.ChooseButton()->click();
    QCOMPARE(listed.Chosen(), QStringLiteral("社内VPN"));
    gui::CRasEnumDlg failed({{}, "Undefined RasEnumEntries Error."}, f.Questions(), dialog);
    QVERIFY(!failed.ChooseButton()->isEnabled());
    failed.show();
    QTRY_COMPARE(f.Questions().asked.size(), std::size_t{1});
    QCOMPARE(f.Questions().asked[0].caption, std::string("ダイアルアップ&VPNエントリー"));
  }

  void batchRunsOfAViewSetTheirEventWhateverEndsThem() {
    GuiFixture f;
    const auto kvt = SavedSet(f, "set");
    QVERIFY(!kvt.empty());
    gui::CKovaltView* view = f.Frame().OpenDocument(Q(kvt));
    QVERIFY(view);

    // Confirm 1: the synchronise question answered Cancel ends the run at once.
    f.Questions().answers = {kovalt::Answer::kCancel};
    auto declined = view->StartBatchRun(kovalt::kBatchSynchronise, 1);
    QCOMPARE(declined->Outcome(), std::optional(BatchRunOutcome::kEndedEarly));
    QCOMPARE(f.Questions().asked.size(), std::size_t{1});

    // Confirm 0 asks nothing; the run's end sets the event.
    auto done = view->StartBatchRun(kovalt::kBatchSynchronise, 0);
    QVERIFY(view->RunActive());
    QTRY_VERIFY_WITH_TIMEOUT(done->Outcome().has_value(), 20000);
    QCOMPARE(*done->Outcome(), BatchRunOutcome::kDone);
    QCOMPARE(f.Questions().asked.size(), std::size_t{1});
    QVERIFY(std::filesystem::exists(f.Home() / "set_comp" / "a.txt"));

    // A base folder that cannot be reached ends the run before any row.
    std::filesystem::remove_all(f.Home() / "set_base");
    auto failed = view->StartBatchRun(kovalt::kBatchCompare, 0);
    QTRY_VERIFY_WITH_TIMEOUT(failed->Outcome().has_value(), 20000);
    QCOMPARE(*failed->Outcome(), BatchRunOutcome::kEndedEarly);

    // Closing the FTP connections is done at once.
    auto closed = view->StartBatchRun(kovalt::kBatchFtpClose, 1);
    QCOMPARE(closed->Outcome(), std::optional(BatchRunOutcome::kDone));
    QCOMPARE(f.Frame().Status()->Pane(0)->text(), QStringLiteral("FTP closed"));
  }

  void twoSynchroniseRowsRunOneAfterTheOther() {
    GuiFixture f;
    const auto first = SavedSet(f, "one");
    const auto second = SavedSet(f, "two");
    QVERIFY(!first.empty() && !second.empty());
    gui::CMultiSet* dialog = f.Frame().BatchDialog();
    dialog->SetPathChooser([&, n = 0](int) mutable { return Q(n++ == 0 ? first : second); });
    dialog->OnCommand(gui::kBatchIdInsert);
    dialog->OnCommand(gui::kBatchIdInsert);
    for (std::size_t row : {0, 1}) {
      dialog->List()->SelectRows({row});
      dialog->OnCommand(gui::kBatchIdRowSynchronise);
    }
    QSignalSpy finished(dialog, &gui::CMultiSet::BatchFinished);
    dialog->Button(gui::kBatchIdRun)->click();
    QVERIFY(dialog->BatchRunning());
    QCOMPARE(dialog->Button(gui::kBatchIdRun)->text(), QStringLiteral("中止(&P)"));
    QVERIFY(finished.wait(30000));
    QCOMPARE(dialog->LastEnd(), std::optional(kovalt::BatchEnd::kCompleted));
    QCOMPARE(LogLines(dialog).filter(QStringLiteral("行完了")),
             QStringList({"1行完了", "2行完了"}));
    QVERIFY(std::filesystem::exists(f.Home() / "one_comp" / "a.txt"));
    QVERIFY(std::filesystem::exists(f.Home() / "two_comp" / "a.txt"));
    QCOMPARE(f.Frame().Views().size(), 2);  // the sets stay open
    QCOMPARE(dialog->Button(gui::kBatchIdRun)->text(), QStringLiteral("一括実行(&G)"));
  }

  void commandLineExecStartsAHiddenBatch() {
    GuiFixture f;
    const auto kvt = SavedSet(f, "cl");
    QVERIFY(!kvt.empty());
    kovalt::Batch batch;
    kovalt::AddSettingsRow(batch, kvt.string());
    kovalt::SetRowKind(batch, 0, kovalt::kBatchSynchronise);
    const auto kvs = f.Home() / "job.kvs";
    std::ofstream(kvs, std::ios::binary) << kovalt::WriteBatch(batch).bytes;
    f.App().flags.execute = true;
    f.App().flags.hide = true;
    QVERIFY(!f.Frame().OpenDocument(Q(kvs)));  // no settings window of its own
    gui::CMultiSet* dialog = f.Frame().ExistingBatchDialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->FileName(), Q(kvs));
    QVERIFY(dialog->BatchRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->BatchRunning(), 30000);
    QVERIFY(std::filesystem::exists(f.Home() / "cl_comp" / "a.txt"));
    QVERIFY(!dialog->isVisible());
  }

  void closingTheMainWindowStopsAWaitingBatch() {
    QElapsedTimer timer;
    {
      GuiFixture f;
      gui::CMultiSet* dialog = f.Frame().BatchDialog();
      dialog->OnCommand(gui::kBatchIdWait);
      dialog->List()->item(0, 0)->setText(QStringLiteral("60"));
      QVERIFY(dialog->StartBatch());
      QTRY_VERIFY(LogLines(dialog).contains(QStringLiteral("Wait ")));
      timer.start();
      f.Frame().close();
    }  // the frame goes with the dialog while the runner sleeps
    QVERIFY(timer.elapsed() < 5000);
  }

  void connectRowFromThePhoneBookIsHungUpWhenTheMainWindowGoes() {
    GuiFixture f;
    // A fake nmcli on PATH that lists one VPN, brings it up and down, and notes each call.
    const auto bin = f.Home() / "bin";
    std::filesystem::create_directories(bin);
    const auto calls = f.Home() / "calls";
    std::ofstream(bin / "nmcli") << "#!/bin/sh\necho \"$*\" >> '" << calls.string() << "'\n"
                                 << "case \"$*\" in\n"
                                 << "  '-t -f NAME,TYPE connection show') echo '社内 VPN:vpn' ;;\n"
                                 << "esac\nexit 0\n";
    std::filesystem::permissions(bin / "nmcli", std::filesystem::perms::owner_all);
    const QByteArray old_path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ':' + old_path);
    {
      gui::CMultiSet* dialog = f.Frame().BatchDialog();
      QTimer::singleShot(0, [] {
        auto* book = qobject_cast<gui::CRasEnumDlg*>(QApplication::activeModalWidget());
        if (book) book->ChooseButton()->click();
      });
      dialog->OnCommand(gui::kBatchIdConnect);
      QCOMPARE(dialog->Rows().rows.size(), std::size_t{1});
      QCOMPARE(dialog->Rows().rows[0].name, std::string("社内 VPN"));
      QSignalSpy finished(dialog, &gui::CMultiSet::BatchFinished);
      QVERIFY(dialog->StartBatch());
      QVERIFY(finished.wait(30000));
      QCOMPARE(dialog->LastEnd(), std::optional(kovalt::BatchEnd::kCompleted));
    }
    f.Frame().close();
    f.DestroyFrame();  // the frame's end takes the dialog and its dialer with it
    qputenv("PATH", old_path);
    const std::string log = ReadAll(calls);
    QVERIFY2(log.find("connection up id 社内 VPN\n") != std::string::npos, log.c_str());
    QVERIFY2(log.find("connection down id 社内 VPN\n") != std::string::npos, log.c_str());
  }

  void frontEndStepsRunOnTheUiThreadAndCloseReleasesAWaitingRunner() {
    GuiFixture f;
    const auto kvt = SavedSet(f, "fe");
    QVERIFY(!kvt.empty());
    gui::CMultiSet* dialog = f.Frame().BatchDialog();
    gui::GuiBatchFrontEnd front_end(*dialog, f.Frame(), f.App(), f.Home() / "Log");
    kovalt::BatchRow row;
    row.path = kvt.string();
    row.kind = kovalt::kBatchSynchronise;
    kovalt::BatchRow csv;
    csv.path = f.Home().string() + "/";
    csv.name = "fe.csv";

    std::atomic<int> step{0};
    std::shared_ptr<kovalt::BatchRunEvent> event;
    std::optional<BatchRunOutcome> outcome;
    bool csv_written = false;
    auto steps = [&] {
      front_end.ShowStatus("開始");
      // No set yet: no run, no CSV.
      if (front_end.StartRun(0, row) != nullptr || front_end.WriteCsv(0, csv)) return false;
      if (!front_end.OpenSettings(0, row)) return false;
      event = front_end.StartRun(0, row);
      if (!event) return false;
      outcome = event->Wait({});
      csv_written = front_end.WriteCsv(1, csv);
      front_end.LogEvent("index=0, n2=1, flag=1");
      return true;
    };
    std::thread runner([&] { step = steps() ? 1 : 2; });
    QTRY_VERIFY_WITH_TIMEOUT(step.load() != 0, 20000);
    runner.join();
    QCOMPARE(step.load(), 1);
    QCOMPARE(outcome, std::optional(BatchRunOutcome::kDone));
    QVERIFY(csv_written);
    QVERIFY(std::filesystem::exists(f.Home() / "fe.csv"));
    QCOMPARE(LogLines(dialog), QStringList({"開始"}));
    QCOMPARE(ReadAll(f.Home() / "Log" / "ftp.log"),
             std::string("CMultiSet: : index=0, n2=1, flag=1\r\n"));

    // A runner waiting on a step when the dialog goes is let go with a refusal.
    std::atomic<int> answer{-1};
    std::thread asking([&] { answer = front_end.Ask("切断しますか？", "確認") ? 1 : 0; });
    // The question waits in the queue: the UI thread does not run it before the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    front_end.Close();
    asking.join();
    QCOMPARE(answer.load(), 0);
    QApplication::processEvents();
    QCOMPARE(f.Questions().asked.size(), std::size_t{0});
  }
};

QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
