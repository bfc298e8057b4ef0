// Screenshots of every settings sheet (each page) and dialog for review, written as PNG files
// into KOVALT_SCREENSHOT_DIR (by default build/screenshots/dialogs/ of the source tree). Each
// check only makes sure the file exists; what it shows is for a person to look at.
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "dialog_fixture.h"
#include "gui/dialogs/comp_sheet.h"
#include "gui/dialogs/csv_save_dialog.h"
#include "gui/dialogs/diff_sheet.h"
#include "gui/dialogs/environment_sheet.h"
#include "gui/dialogs/extension_set_editor.h"
#include "gui/dialogs/log_file_set_dialog.h"
#include "gui/dialogs/tool_set_dialog.h"

using kovalt::test::DialogFixture;
namespace gui = kovalt::gui;

namespace {

// Uses KOVALT_SCREENSHOT_DIR when it is set and not empty, otherwise screenshots/dialogs under the
// working directory. mkpath creates any missing folders and also succeeds when they already exist,
// so calling this before every file is harmless.
QString OutputFolder() {
  QString folder = qEnvironmentVariable("KOVALT_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = QDir::currentPath() + QStringLiteral("/screenshots/dialogs");
  QDir().mkpath(folder);
  return folder;
}

// Shows and sizes the widget before grabbing it, so the picture has its laid-out geometry. The
// size check catches an empty file even when save reported success.
void Save(QWidget* widget, const QString& name) {
  widget->show();
  widget->adjustSize();
  // Lets pending layout and paint events run so the grab shows the finished state.
  QApplication::processEvents();
  const QString path = OutputFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
  QVERIFY2(widget->grab().save(path), qPrintable(path));
  QVERIFY(QFileInfo(path).size() > 0);
}

// Makes each tab current in turn and writes one PNG per page, counting from one: a three-page
// sheet with prefix "backup" gives backup_1, backup_2 and backup_3.
void SaveEachPage(gui::PropertySheet& sheet, const QString& prefix) {
  for (int page = 0; page < sheet.Tabs()->count(); ++page) {
    sheet.Tabs()->setCurrentIndex(page);
    Save(&sheet, QStringLiteral("%1_%2").arg(prefix).arg(page + 1));
  }
}

// Two folders, a fixed archive folder, folder-name exclusions and log settings, so the sheets show
// filled fields rather than empty ones. The non-ASCII paths show how wide characters render.
kovalt::SyncSet SampleSet() {
  kovalt::SyncSet set;
  set.doc.folders = {{true, 0, "/home/user/ドキュメント/"},
                     {true, 0, "/media/backup/ドキュメント/"}};
  set.doc.archive_location_mode = 2;
  set.doc.fixed_archive_folder = "/media/backup/圧縮/";
  set.doc.folder_name_except = {".svn", ".git"};
  set.form.folder_name_mode = 2;
  set.form.log_settings = "11013";
  set.form.fixed_log_name = "kovalt_log.txt";
  set.doc.create_log = 1;
  return set;
}

}  // namespace

class DialogScreenshots : public QObject {
  Q_OBJECT

 private slots:
  void environmentSheet() {
    DialogFixture f;
    // Written to the store before Reload so that the transfer page lists these extensions.
    f.Stores().Ini().WriteString("FTPTRANS", "ASCII_EXT", "html,htm,txt,csv,pl");
    f.Reload();
    gui::EnvironmentSheet sheet(f.Settings(), f.Stores(), f.Questions(), nullptr);
    SaveEachPage(sheet, QStringLiteral("environment"));
  }

  void comparisonSheet() {
    DialogFixture f;
    f.Reload();
    kovalt::SyncSet set = SampleSet();
    gui::CDiffSheet sheet(f.Settings(), f.Stores(), &set, nullptr);
    SaveEachPage(sheet, QStringLiteral("comparison"));
  }

  void backupSheet() {
    DialogFixture f;
    f.Reload();
    kovalt::SyncSet set = SampleSet();
    gui::CCompSheet sheet(set, f.Settings(), f.Stores(), nullptr);
    SaveEachPage(sheet, QStringLiteral("backup"));
  }

  void logSettings() {
    DialogFixture f;
    f.Reload();
    kovalt::SyncSet set = SampleSet();
    gui::CLogFileSet dialog(set, f.Settings(), f.Stores(), nullptr);
    Save(&dialog, QStringLiteral("log_settings"));
  }

  void launchTools() {
    DialogFixture f;
    // There is no Reload here: it would replace these held values with what the empty stores give.
    f.Settings().kickAppName = "/usr/bin/meld";
    f.Settings().kickAppName2 = "/usr/bin/kdiff3 --auto";
    f.Settings().kickOtherFtp = "/usr/bin/filezilla";
    gui::CToolSet dialog(f.Settings(), f.Stores(), nullptr);
    Save(&dialog, QStringLiteral("launch_tools"));
  }

  void extensionSetEditor() {
    DialogFixture f;
    const std::filesystem::path file = f.Home() / "extsets_unicd.txt";
    std::error_code ec;
    kovalt::WriteExtensionSetFile(
        file, {{"C++/C", "c,cpp,h"}, {"画像ファイル", "png,jpg,gif"}, {"Web", "html,css,js"}}, ec);
    std::vector<kovalt::ExtensionSet> app_sets;
    kovalt::SyncSet set = SampleSet();
    gui::ExtensionSetEditor editor(app_sets, file, &set, kovalt::FilterKind::kFolderName,
                                   f.Questions(), nullptr);
    // Selects the second row so the picture shows a chosen set with its entry text.
    editor.findChild<QTableWidget*>(QStringLiteral("1083"))->setCurrentCell(1, 0);
    Save(&editor, QStringLiteral("extension_set_editor"));
  }

  void csvSaveDialog() {
    gui::CsvSaveDialog dialog(nullptr);
    // Pointing at the temp folder keeps the picture independent of the working directory.
    dialog.setDirectory(QDir::tempPath());
    dialog.resize(720, 440);
    Save(&dialog, QStringLiteral("csv_save_dialog"));
  }
};

QTEST_MAIN(DialogScreenshots)
#include "dialog_screenshots.moc"
