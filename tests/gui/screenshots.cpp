// Screenshots for review: the main window with a compared set (1280x800, light and dark
// looks), after a list compare and after a row action, each menu of the menu bar opened, a
// question box, the save dialog, the version box, the filter panel in each mode and the status
// bar during a run, written as PNG files into KOVALT_SCREENSHOT_DIR (by default
// build/screenshots/ of the source tree). Each check only makes sure the file exists; what it
// shows is for a person to look at.
#include <QDir>
#include <QScreen>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <thread>

#include "core/param/run_flags.h"
#include "gui/about_box.h"
#include "gui/bmp_menu.h"
#include "gui/ml_list_ctrl.h"
#include "gui/multi_set.h"
#include "gui/command_ids.h"
#include "gui/ex_status_bar.h"
#include "gui/filter_panel.h"
#include "gui/flist_ctrl.h"
#include "gui/gui_front_end.h"
#include "gui/kovalt_view.h"
#include "gui/qt_translations.h"
#include "gui/result_table_model.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace gui = kovalt::gui;

namespace {

QString OutputFolder() {
  QString folder = qEnvironmentVariable("KOVALT_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  return folder;
}

void Save(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  const QString path = OutputFolder() + QLatin1Char('/') + name;
  QVERIFY2(widget->grab().save(path), qPrintable(path));
  QVERIFY(QFileInfo(path).size() > 0);
}

// A set whose compare gives rows of every colour, with Japanese names among them.
gui::CKovaltView* ComparedSet(GuiFixture& f) {
  const auto base = f.Home() / "基準フォルダ";
  const auto comp = f.Home() / "バックアップ";
  kovalt::test::MakeComparedPair(base, comp);
  GuiFixture::WriteFile(base / "資料/報告書.docx", 48213, 30);
  GuiFixture::WriteFile(base / "写真/旅行.jpg", 2457600, 40);
  GuiFixture::WriteFile(comp / "写真/旅行.jpg", 2457600, 40);
  gui::CKovaltView* view = f.Frame().NewDocument();
  view->AppendFolderEntry(QString::fromStdString(base.string() + "/"));
  view->AppendFolderEntry(QString::fromStdString(comp.string() + "/"));
  view->Set().form.include_subfolders = 1;
  view->StartRun(0);
  if (!QTest::qWaitFor([view] { return !view->RunActive(); }, 20000)) return nullptr;
  return view;
}

}  // namespace

class Screenshots : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowAt1280x800() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    frame.resize(1280, 800);
    gui::CKovaltView* view = ComparedSet(f);
    QVERIFY(view);
    frame.UpdateCommandUi();
    Save(&frame, QStringLiteral("main_1280x800.png"));
    frame.Action(gui::kIdLookOffice2007Black)->trigger();
    frame.UpdateCommandUi();
    Save(&frame, QStringLiteral("main_dark.png"));
    frame.Action(gui::kIdLookOffice2007Blue)->trigger();
  }

  void eachMenuOpen() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    frame.resize(1280, 800);
    QVERIFY(ComparedSet(f));
    frame.NewDocument();  // a second window for the window list
    frame.UpdateCommandUi();
    int number = 0;
    for (QAction* top : frame.menuBar()->actions()) {
      QMenu* menu = top->menu();
      emit menu->aboutToShow();
      menu->popup(frame.mapToGlobal(frame.menuBar()->actionGeometry(top).bottomLeft()));
      QTest::qWait(30);
      Save(menu, QStringLiteral("menu_%1.png").arg(++number));
      menu->hide();
    }
  }

  void questionSaveDialogAndVersionBox() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kovalt"),
                    QStringLiteral("同期処理を開始します。よろしいですか？"),
                    QMessageBox::Ok | QMessageBox::Cancel, &frame);
    box.show();
    Save(&box, QStringLiteral("question_box.png"));
    box.hide();
    QFileDialog save(&frame, QString(), f.Home().c_str(),
                     QStringLiteral("Kovalt ﾌｧｲﾙ (*.kvt)"));
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.selectFile(QStringLiteral("srv-data).kvt"));
    save.show();
    Save(&save, QStringLiteral("save_dialog.png"));
    save.hide();
    gui::AboutBox about(&frame);
    about.show();
    Save(&about, QStringLiteral("version_box.png"));
  }

  void titleBarsOnTheDesktop() {
    // Only a real X server with a window manager draws title bars (scripts/screenshots.sh
    // --xvfb starts one): the whole screen is taken, with the main window and the version box.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("no window manager");
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    frame.setGeometry(40, 40, 1100, 700);
    QVERIFY(ComparedSet(f));
    frame.UpdateCommandUi();
    gui::AboutBox about(&frame);
    about.move(700, 500);
    about.show();
    QTest::qWait(400);
    const QString path = OutputFolder() + QStringLiteral("/desktop_title_bars.png");
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(path));
  }

  void mainWindowWithAComparedSet() {
    GuiFixture f;
    f.App().settings.SIZE_MODE = 1;
    gui::CKovaltView* view = ComparedSet(f);
    if (!view->Results()->SizeColumns()) f.Frame().Action(gui::kIdSizeColumns)->trigger();
    f.Frame().UpdateCommandUi();
    Save(&f.Frame(), QStringLiteral("main_window_compared.png"));
  }

  void listCompareAndRowAction() {
    GuiFixture f;
    gui::CMainFrame& frame = f.Frame();
    frame.resize(1280, 800);
    gui::CKovaltView* view = ComparedSet(f);
    QVERIFY(view);
    // Since the compare c.txt has reached the comparison folder and e.txt has left it.
    const auto base = f.Home() / "基準フォルダ";
    const auto comp = f.Home() / "バックアップ";
    std::filesystem::copy_file(base / "c.txt", comp / "c.txt");
    std::filesystem::last_write_time(comp / "c.txt",
                                     std::filesystem::last_write_time(base / "c.txt"));
    std::filesystem::remove(comp / "e.txt");
    frame.UpdateCommandUi();
    frame.Action(gui::kIdListCompare)->trigger();
    QVERIFY(QTest::qWaitFor([view] { return !view->RunActive(); }, 20000));
    frame.UpdateCommandUi();
    Save(&frame, QStringLiteral("list_compare.png"));

    // The row action on two rows: a.txt is copied; the report, whose folder is missing while
    // subfolder operation is off, is skipped; e.txt stays planned.
    gui::CFlistCtrl* list = view->ResultList();
    auto* model = view->Results();
    for (int item = 0; item < model->rowCount(); ++item) {
      const QString name = model->data(model->index(item, 0), Qt::DisplayRole).toString();
      if (name == QStringLiteral("a.txt") || name.contains(QStringLiteral("報告書"))) {
        list->selectionModel()->select(model->index(item, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
    }
    view->OnCommand(gui::kIdRunSelectedRows);
    QVERIFY(QTest::qWaitFor([view] { return !view->RunActive(); }, 20000));
    list->clearSelection();
    frame.UpdateCommandUi();
    Save(&frame, QStringLiteral("row_action.png"));
  }

  void filterPanelInEachMode() {
    GuiFixture f;
    gui::CKovaltView* view = f.Frame().NewDocument();
    gui::FilterPanel* panel = view->Filter();
    Save(panel, QStringLiteral("filter_all.png"));
    view->Set().doc.ext_only = {"jpg", "png", "gif"};
    panel->findChild<QRadioButton*>(QStringLiteral("1001"))->click();
    Save(panel, QStringLiteral("filter_extensions_only.png"));
    view->Set().doc.name_except = {"Thumbs.db", "デスクトップ.ini"};
    panel->findChild<QRadioButton*>(QStringLiteral("1010"))->click();
    Save(panel, QStringLiteral("filter_file_names_except.png"));
    view->Set().doc.folder_name_only = {"資料", "src"};
    panel->findChild<QRadioButton*>(QStringLiteral("1031"))->click();
    Save(panel, QStringLiteral("filter_folder_names_only.png"));
  }

  void statusBarDuringARun() {
    GuiFixture f;
    gui::CKovaltView* view = ComparedSet(f);
    // What a copying worker reports, sent from a thread of its own as a worker does.
    gui::GuiFrontEnd front_end(view);
    f.Frame().UpdateCommandUi();
    std::thread worker([&] {
      front_end.ShowStatus("コピー中: 資料/報告書.docx", 0);
      front_end.StatusProgress(0, 100);
      front_end.StatusProgress(1, 45);
      front_end.SetProgress(62);
      front_end.ShowStatus("比較先が新しいファイルがあります", 5);
    });
    worker.join();
    kovalt::g_bIdle.store(0);
    QTest::qWait(50);
    f.Frame().UpdateCommandUi();
    Save(&f.Frame(), QStringLiteral("main_window_running.png"));
    Save(f.Frame().Status(), QStringLiteral("status_bar_running.png"));
    kovalt::g_bIdle.store(1);
  }

  void batchDialogNormalCompactAndRowMenu() {
    GuiFixture f;
    gui::CMultiSet* dialog = f.Frame().BatchDialog();
    const std::string sets = (f.Home() / "同期セット").string();
    int next = 0;
    const char* files[] = {"/毎日のバックアップ.kvt", "/写真フォルダ.kvt", "/sales-report.kvt"};
    dialog->SetPathChooser([&](int) { return QString::fromStdString(sets + files[next++ % 3]); });
    dialog->OnCommand(gui::kBatchIdInsert);
    dialog->OnCommand(gui::kBatchIdWait);
    dialog->OnCommand(gui::kBatchIdInsert);
    dialog->OnCommand(gui::kBatchIdRowSynchronise);
    dialog->OnCommand(gui::kBatchIdRowConfirm);
    dialog->OnCommand(gui::kBatchIdCsvOut);
    dialog->OnCommand(gui::kBatchIdFtpClose);
    dialog->OnCommand(gui::kBatchIdInsert);
    dialog->OnCommand(gui::kBatchIdRowListSync);
    dialog->OnCommand(gui::kBatchIdDisconnect);
    dialog->OnCommand(gui::kBatchIdShutdown);
    dialog->ShowStatusText(QStringLiteral("1行完了"), true);
    dialog->ShowStatusText(QStringLiteral("Wait "), true);
    dialog->show();
    dialog->List()->SelectRows({2});
    QTest::qWait(50);
    Save(dialog, QStringLiteral("batch_dialog.png"));

    std::unique_ptr<gui::CBmpMenu> menu(dialog->BuildRowMenu());
    QVERIFY(menu);
    const QRect cell = dialog->List()->visualItemRect(dialog->List()->item(2, 1));
    menu->popup(dialog->List()->viewport()->mapToGlobal(cell.center()));
    // The second kind item highlighted, as under the mouse.
    menu->setActiveAction(menu->actions().at(1));
    QTest::qWait(50);
    Save(menu.get(), QStringLiteral("batch_row_menu.png"));
    menu->hide();

    dialog->OnCommand(gui::kBatchIdStatusToggle);
    dialog->OnCommand(gui::kBatchIdCompact);
    QTest::qWait(50);
    Save(dialog, QStringLiteral("batch_dialog_compact.png"));
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // As the program does: Qt's own texts in Japanese.
  gui::LoadQtTranslations(application, QLocale::system().uiLanguages());
  Screenshots test;
  return QTest::qExec(&test, argc, argv);
}
#include "screenshots.moc"
