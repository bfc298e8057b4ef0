// Row launches, the folder list's outside items and the CSV command on the offscreen platform.
// The tool is a real program that records its arguments, so a name reaches it exactly as a
// shell would never have left it.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "core/archive/zip_writer.h"
#include "dialog_fixture.h"
#include "gui/dialogs/csv_save_dialog.h"
#include "gui/dialogs/folder_menu_actions.h"
#include "gui/dialogs/row_launcher.h"

using kovalt::CChkString;
using kovalt::CResultRow;
using kovalt::test::DialogFixture;
namespace gui = kovalt::gui;
namespace stdfs = std::filesystem;

namespace {

// A row name with blanks, quotes and the characters a shell would act on.
const char kHostileName[] = "/sub dir/it's; $(touch PWNED) & \"q\" `id`.txt";

// Returns the file of a row: the folder's path followed by the row's relative path.
stdfs::path Under(const stdfs::path& folder, const std::string& relative_path) {
  // Uses string concatenation rather than operator/, because relative paths start with '/' and an
  // absolute right side would replace the folder.
  return folder.string() + relative_path;
}

std::string Read(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first. Binary mode writes the content byte for byte.
void Write(const stdfs::path& path, const std::string& content) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A program in a folder with a blank in its name that writes each argument on a line of
// args.out beside itself.
class RecordingTool {
 public:
  // The script writes args.out.part and then renames it, so Arguments never reads a half-written
  // file. The blank in "tools dir" checks that the program path is not split.
  explicit RecordingTool(const stdfs::path& home) : folder_(home / "tools dir") {
    Write(Program(),
          "#!/bin/sh\n"
          "out=\"${0%/*}/args.out\"\n"
          ": > \"$out.part\"\n"
          "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
          "mv \"$out.part\" \"$out\"\n");
    ::chmod(Program().c_str(), 0755);
  }
  stdfs::path Program() const { return folder_ / "record tool"; }
  // Waits for the arguments of the next run.
  QStringList Arguments() {
    const stdfs::path out = folder_ / "args.out";
    // Waits up to ten seconds. On timeout it returns "?", which fails the comparison instead of
    // hanging.
    if (!QTest::qWaitFor([&] { return stdfs::exists(out); }, 10000)) return {QStringLiteral("?")};
    const QString text = QString::fromStdString(Read(out));
    // Removing the file makes the next call wait for a fresh run.
    stdfs::remove(out);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each argument line ends in a newline, so the split leaves one empty last element, which is
    // dropped here.
    lines.removeLast();
    return lines;
  }

 private:
  stdfs::path folder_;
};

// A row for tests: only the relative path, action code and base kind vary from call to call.
CResultRow Row(const std::string& relative_path, std::uint32_t code, int base_kind = 1) {
  CResultRow row;
  row.relative_path = relative_path;
  row.folder_letter = 'A';
  row.action_code = code;
  row.base_kind = static_cast<std::uint16_t>(base_kind);
  row.comp_kind = 1;
  return row;
}

QStringList Paths(std::initializer_list<stdfs::path> paths) {
  QStringList list;
  for (const stdfs::path& p : paths) list << QString::fromStdString(p.string());
  return list;
}

}  // namespace

class LaunchTest : public QObject {
  Q_OBJECT

 private slots:
  void toolGetsEveryFileAsOneArgumentUntouchedByAShell() {
    DialogFixture f;
    RecordingTool tool(f.Home());
    const stdfs::path base = f.Home() / "base folder";
    const stdfs::path comp = f.Home() / "比較 フォルダ";
    Write(Under(base, kHostileName), "base");
    Write(Under(comp, kHostileName), "comp");
    // The base folder ends in a slash and the compare folder does not. The expected single-slash
    // paths show that both join to the row's leading-slash name without doubling it.
    const std::vector<CChkString> folders = {{true, 0, base.string() + "/"},
                                             {true, 0, comp.string()}};
    // The tool's own options are split as a shell would split them, "-x" and "two words", and come
    // before the file arguments.
    f.Settings().kickAppName = tool.Program().string() + R"( -x "two words")";
    f.Settings().kickAppName2 = tool.Program().string();
    f.Settings().doubleclickevnt = 1;
    gui::RowLauncher launcher(f.Settings(), f.Questions());
    const std::vector<CResultRow> rows = {Row(kHostileName, 1), Row("/only base.txt", 5)};

    QVERIFY(launcher.Launch(gui::kRowTool1, 0, rows, folders));
    // Then come the base file and the compare file, each as one argument with blanks, quotes and
    // $() left as they are.
    QCOMPARE(tool.Arguments(),
             QStringList({QStringLiteral("-x"), QStringLiteral("two words")}) +
                 Paths({Under(base, kHostileName), Under(comp, kHostileName)}));
    QVERIFY(launcher.LaunchDoubleClick(1, rows, folders));  // doubleclickevnt 1: tool 2
    // This row reaches the tool with only its base file, "/only base.txt" under the base folder.
    QCOMPARE(tool.Arguments(), Paths({base / "only base.txt"}));
    // There is no PWNED file in the working folder or in home, so the $(...) in the name was never
    // run.
    QVERIFY(!stdfs::exists("PWNED"));
    QVERIFY(!stdfs::exists(f.Home() / "PWNED"));
    QVERIFY(f.Questions().asked.empty());
  }

  void zipRowsAreExtractedAndTheLastExtractionIsRemovedBeforeTheNext() {
    DialogFixture f;
    RecordingTool tool(f.Home());
    const stdfs::path archive = f.Home() / "set.zip";
    Write(f.Home() / "src.txt", "inside the archive");
    {
      kovalt::CZipWriter writer;
      // Builds a zip with two entries, "/a/b c.txt" and "/d.txt", from the same source file.
      QVERIFY(writer.Open(archive.string(), kovalt::CZipWriter::kCreate, true));
      for (const char* name : {"/a/b c.txt", "/d.txt"}) {
        kovalt::CGather record;
        record.relative_path = name;
        record.time = 1'600'000'000;
        QCOMPARE(writer.Add((f.Home() / "src.txt").string(), record), 1);
      }
      QVERIFY(writer.Close());
    }
    // The folder is the archive itself, and both rows are marked kKindZip.
    const std::vector<CChkString> folders = {{true, 0, archive.string()}};
    const std::vector<CResultRow> rows = {Row("/a/b c.txt", 4, kovalt::kKindZip),
                                          Row("/d.txt", 4, kovalt::kKindZip)};
    f.Settings().kickAppName = tool.Program().string();
    gui::RowLauncher launcher(f.Settings(), f.Questions());

    QVERIFY(launcher.Launch(gui::kRowTool1, 0, rows, folders));
    const QStringList first = tool.Arguments();
    QCOMPARE(first.size(), 1);
    // The entry is extracted into a launch-base folder, with only its file name directly below it.
    // The "/a" folder is not kept.
    QVERIFY(first[0].endsWith(QStringLiteral("/launch-base/b c.txt")));
    QCOMPARE(Read(first[0].toStdString()), std::string("inside the archive"));
    // The launcher keeps track of exactly one extracted file.
    QCOMPARE(launcher.TempFiles().size(), std::size_t{1});

    QVERIFY(launcher.Launch(gui::kRowTool1, 1, rows, folders));
    QVERIFY(tool.Arguments()[0].endsWith(QStringLiteral("/launch-base/d.txt")));
    // The second launch removed the first extraction before extracting d.txt.
    QVERIFY(!stdfs::exists(first[0].toStdString()));
  }

  void associatedApplicationOpensEachFileThroughTheDesktop() {
    DialogFixture f;
    gui::RowLauncher launcher(f.Settings(), f.Questions());
    QList<QUrl> opened;
    // The desktop opener is replaced by a recorder, so nothing is really opened.
    launcher.SetOpener([&](const QUrl& url) {
      opened << url;
      return true;
    });
    const std::vector<CChkString> folders = {{true, 0, "/data/基準/"},
                                             {true, 0, "//nas/share/dir/"}};
    CResultRow row = Row("/a b.txt", 1);
    // With the share kind, "//nas/share/dir/" becomes an smb URL. The base folder becomes a local
    // file URL, and the row name "a b.txt" is added to both.
    row.comp_kind = kovalt::kKindShare;
    QVERIFY(launcher.Launch(gui::kRowAssociated, 0, {row}, folders));
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/基準/a b.txt")),
                                  QUrl(QStringLiteral("smb://nas/share/dir/a b.txt"))}));
    QCOMPARE(gui::LaunchFileUrl("C:/data/a.txt"),  // a Windows address is no URL scheme
             QUrl::fromLocalFile(QStringLiteral("C:/data/a.txt")));
  }

  void missingToolsAndUnreachableRowsAreToldAndLaunchNothing() {
    DialogFixture f;
    const std::vector<CChkString> folders = {{true, 0, "/base/"}, {true, 0, "/comp/"}};
    const std::vector<CResultRow> rows = {Row("a.txt", 1), Row("b.txt", 1, kovalt::kKindFtp)};
    gui::RowLauncher launcher(f.Settings(), f.Questions());
    // The opener always succeeds, so each false result comes from the launcher itself.
    launcher.SetOpener([](const QUrl&) { return true; });

    QVERIFY(!launcher.Launch(gui::kRowTool1, 0, rows, folders));  // no tool: nothing said
    QVERIFY(!launcher.Launch(gui::kRowAssociated, 2, rows, folders));  // no such row
    QVERIFY(f.Questions().asked.empty());

    // A tool command whose program does not exist gives one message and launches nothing.
    f.Settings().kickAppName3 = "/nonexistent/diff -u";
    QVERIFY(!launcher.Launch(gui::kRowTool3, 0, rows, folders));
    QCOMPARE(f.Questions().asked.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(f.Questions().asked[0].text),
             QStringLiteral("ファイル比較ツールを設定してください。"));
    QCOMPARE(f.Questions().asked[0].caption, std::string("ERROR"));

    // Row 1 is an FTP row. The associated application is refused with the text
    // RowLaunchNotAvailableText gives for that kind.
    QVERIFY(!launcher.Launch(gui::kRowAssociated, 1, rows, folders));
    QCOMPARE(f.Questions().asked.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(f.Questions().asked[1].text),
             QString::fromStdString(kovalt::RowLaunchNotAvailableText(kovalt::kKindFtp)));
  }

  void upAndDownApplyOnlyToDriveLetterAddresses() {
    const struct {
      const char* address;
      bool drive;
    } cases[] = {
        {"C:/data/", true}, {"d:", true},          {"C", false},     {"/home/user/", false},
        {"ftp://x/", false}, {"1:/data/", false},  {"//srv/s/", false}, {"LAN://<nas>", false},
    };
    QMenu menu;
    QMenu* drive = menu.addMenu(QStringLiteral("ドライブ文字"));
    // Two actions under a submenu. EnableDriveLetterActions is handed the top menu and must reach
    // them there.
    for (const char* id : {"32858", "32859"}) drive->addAction(QString())->setObjectName(id);
    for (const auto& c : cases) {
      // Only a letter followed by a colon counts: "C" alone and "1:/data/" do not.
      QCOMPARE(gui::IsDriveLetterAddress(c.address), c.drive);
      gui::EnableDriveLetterActions(menu, c.address);
      for (QAction* action : drive->actions()) QCOMPARE(action->isEnabled(), c.drive);
    }
  }

  void explorerOpensFoldersSharesAndSitesButNotProfiles() {
    const struct {
      const char* address;
      QUrl url;
    } cases[] = {
        {"/home/u/写真/", QUrl::fromLocalFile(QStringLiteral("/home/u/写真/"))},
        {"//server/share/dir/", QUrl(QStringLiteral("smb://server/share/dir/"))},
        {"ftp://ftp.example.jp/pub/", QUrl(QStringLiteral("ftp://ftp.example.jp/pub/"))},
        {"ftp://<site>", QUrl()},
        {"LAN://<nas>", QUrl()},
    };
    for (const auto& c : cases) QCOMPARE(gui::FolderAddressUrl(c.address), c.url);

    DialogFixture f;
    gui::FolderMenuActions actions(f.Settings(), f.Questions());
    int opened = 0;
    // The counter makes the opener return true, so opened counts only the calls that reached it.
    actions.SetOpener([&](const QUrl&) { return ++opened > 0; });
    QVERIFY(actions.OpenInFileManager("/home/u/"));
    QVERIFY(!actions.OpenInFileManager("ftp://<site>"));
    // Only the local folder reached the opener. The profile address was refused before it.
    QCOMPARE(opened, 1);
  }

  void ftpToolGetsTheAddressOrTheProfilesUrl() {
    DialogFixture f;
    RecordingTool tool(f.Home());
    gui::FolderMenuActions missing(f.Settings(), f.Questions());
    // With no FTP tool set, one message is shown and nothing is launched.
    QVERIFY(!missing.LaunchFtpTool("ftp://host/dir/"));
    QCOMPARE(f.Questions().asked.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(f.Questions().asked[0].text),
             QStringLiteral("設定メニューにてＦＴＰツールを指定してください。"));
    QCOMPARE(f.Questions().asked[0].caption, std::string("Trigger Error"));

    f.Settings().kickOtherFtp = tool.Program().string();
    // A resolver that returns a profile only for "<site>".
    gui::FolderMenuActions actions(f.Settings(), f.Questions(), [](std::string_view name) {
      std::optional<kovalt::FtpToolProfile> profile;
      if (name == "<site>") profile = kovalt::FtpToolProfile{"user", "pw", "host", 2121, "/pub"};
      return profile;
    });
    QVERIFY(actions.LaunchFtpTool("ftp://host/a dir;$x/"));
    // A plain address reaches the tool unchanged as one argument, blank, semicolon and $ included.
    QCOMPARE(tool.Arguments(), QStringList{QStringLiteral("ftp://host/a dir;$x/")});
    QVERIFY(actions.LaunchFtpTool("ftp://<site>"));
    // The profile becomes user:pw@host:port followed by its path, with a trailing slash added
    // after "/pub".
    QCOMPARE(tool.Arguments(), QStringList{QStringLiteral("ftp://user:pw@host:2121/pub/")});
    QVERIFY(!actions.LaunchFtpTool("ftp://<gone>"));  // an unknown profile launches nothing
    // An unknown profile adds no message: the count is still one.
    QCOMPARE(f.Questions().asked.size(), std::size_t{1});
  }

  void csvCommandAsksForTheFileAndWritesTheShownRows() {
    DialogFixture f;
    gui::CsvSaveDialog dialog(nullptr);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog.nameFilters(), (QStringList{QStringLiteral("CSVファイル(*.csv)"),
                                                QStringLiteral("すべてのファイル(*.*)")}));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("csv"));

    const std::vector<CChkString> folders = {{true, 0, "/base/"}, {true, 0, "/comp/"}};
    std::vector<CResultRow> rows = {Row("a.txt", 1), Row("b.txt", 2)};
    rows[0].result_text = "更新対象です。";
    // The shown order puts row 1 (b.txt) before row 0 (a.txt).
    const std::vector<std::size_t> shown = {1, 0};
    const kovalt::CsvExportView view{folders, rows, shown, nullptr, nullptr};
    const kovalt::ProfileFile ini = f.Stores().Ini();

    // Answers the save dialog once it is up: a name without extension, or Cancel.
    auto answer = [this](const QString& file) {
      // The export opens a modal save dialog and blocks. This timer fires inside the dialog's
      // event loop every 10 ms until the dialog is up, then answers it.
      auto* poll = new QTimer(this);
      connect(poll, &QTimer::timeout, this, [poll, file] {
        auto* shown_dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (shown_dialog == nullptr) return;
        // Stops the timer before acting, so each answer is given only once.
        poll->stop();
        poll->deleteLater();
        if (file.isEmpty()) {
          shown_dialog->reject();
        } else {
          // Typed as a user would: selectFile leaves a focused name field alone.
          const QFileInfo info(file);
          shown_dialog->setDirectory(info.absolutePath());
          shown_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
              ->setText(info.fileName());
          static_cast<QDialog*>(shown_dialog)->accept();  // QFileDialog::accept, reached virtually
        }
      });
      poll->start(10);
    };
    // An empty name means Cancel, which the export reports as kNothingToWrite.
    answer(QString());
    QCOMPARE(gui::ExportShownRowsAsCsv(nullptr, view, ini, f.Questions()).status,
             kovalt::CsvExportStatus::kNothingToWrite);

    const stdfs::path report = f.Home() / "報告";
    // The name "報告" has no extension, and the dialog's default suffix makes the file 報告.csv.
    answer(QString::fromStdString(report.string()));
    const kovalt::CsvExportOutcome outcome =
        gui::ExportShownRowsAsCsv(nullptr, view, ini, f.Questions());
    QCOMPARE(outcome.status, kovalt::CsvExportStatus::kWritten);
    // Both shown rows were written.
    QCOMPARE(outcome.rows_written, std::size_t{2});
    QVERIFY(stdfs::exists(f.Home() / "報告.csv"));

    Write(f.Home() / "plain", "");  // a file where the folder of the CSV file should be
    answer(QString::fromStdString((f.Home() / "plain" / "out.csv").string()));
    QCOMPARE(gui::ExportShownRowsAsCsv(nullptr, view, ini, f.Questions()).status,
             kovalt::CsvExportStatus::kWriteFailed);
    // The failure is reported through the questioner, and this is the text of its latest message.
    QCOMPARE(f.Questions().asked.back().text, std::string("Free another open soft:"));
  }
};

QTEST_MAIN(LaunchTest)
#include "launch_test.moc"
