// The comparison, backup, log and launch-tool settings on the offscreen platform: each opens
// with the stored values, OK writes its Part's keys and values, Cancel writes nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/log/log_settings.h"
#include "dialog_fixture.h"
#include "gui/dialogs/comp_sheet.h"
#include "gui/dialogs/compress_setting.h"
#include "gui/dialogs/diff_sheet.h"
#include "gui/dialogs/log_file_set_dialog.h"
#include "gui/dialogs/tool_set_dialog.h"

using kovalt::test::Control;
using kovalt::test::DialogFixture;
using kovalt::test::StoredKeys;
namespace gui = kovalt::gui;

namespace {

// Clicks the standard button through the dialog's first QDialogButtonBox child, so accept or
// reject runs the same way a user's click would.
void Press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}

// Every backup field differs from its default, so `set == BackupSet()` after a Cancel shows that
// no field was touched. A fresh call gives an equal value to compare against.
kovalt::SyncSet BackupSet() {
  kovalt::SyncSet set;
  set.doc.archive_location_mode = 2;
  set.doc.fixed_archive_folder = "/srv/バックアップ/";
  set.doc.archive_name_mode = 1;
  set.doc.fixed_archive_name = "keep.zip";
  set.doc.backup_method = 1;
  set.doc.archive_format = 1;
  set.form.log_settings = "30100";
  return set;
}

}  // namespace

class SetSheetsTest : public QObject {
  Q_OBJECT

 private slots:
  // The seeded values show up as the checked states and texts below. ICMP 1 checks 1037, IOVERSIZE
  // 4 shows "200K" on the local page, and IOVERSIZEFTP 6 shows "1M" in a seven-entry FTP list.
  void comparisonSheetOpensWithTheGlobalGroups() {
    DialogFixture f;
    f.Stores().User().WriteInt("synchro", "ICMP", 1);
    f.Stores().User().WriteInt("synchro", "bIsSumCheck", 0);
    f.Stores().User().WriteInt("synchro", "IOVERSIZE", 4);
    f.Stores().User().WriteInt("synchro", "IOVERSIZEFTP", 6);
    f.Stores().User().WriteInt("synchro", "ThinkCharLarge", 0);
    f.Reload();
    // No set is passed, so the sheet reads both pages from the user store that Reload just loaded.
    gui::CDiffSheet sheet(f.Settings(), f.Stores(), nullptr, nullptr);
    QCOMPARE(sheet.windowTitle(), QStringLiteral("比較方法の設定"));
    QWidget* local = sheet.Page(0);
    QVERIFY(Control<QRadioButton>(local, 1037)->isChecked());
    QVERIFY(!Control<QCheckBox>(local, 1045)->isChecked());
    QCOMPARE(Control<QComboBox>(local, 1046)->currentText(), QStringLiteral("200K"));
    QVERIFY(!Control<QComboBox>(local, 1046)->isEnabled());
    QVERIFY(!Control<QCheckBox>(local, 1061)->isEnabled());  // no settings window open
    QWidget* ftp = sheet.Page(1);
    QCOMPARE(Control<QComboBox>(ftp, 1046)->count(), 7);
    QCOMPARE(Control<QComboBox>(ftp, 1046)->currentText(), QStringLiteral("1M"));
    QVERIFY(!Control<QCheckBox>(ftp, 1061)->isChecked());
    QVERIFY(!Control<QCheckBox>(ftp, 1062)->isChecked());
  }

  // With a set given, the local page's choices go into set.form.compare. The FTP group and the
  // shared keys still go to the user store.
  void embeddedCheckMarksTheDocumentAndKeepsTheLocalGroupOutOfTheStore() {
    DialogFixture f;
    f.Reload();
    kovalt::SyncSet set;
    gui::CDiffSheet sheet(f.Settings(), f.Stores(), &set, nullptr);
    sheet.show();
    QWidget* local = sheet.Page(0);
    Control<QRadioButton>(local, 1039)->setChecked(true);
    Control<QComboBox>(local, 1046)->setCurrentIndex(1);
    Control<QCheckBox>(local, 1061)->setChecked(true);
    Control<QRadioButton>(sheet.Page(1), 1038)->setChecked(true);
    Control<QCheckBox>(sheet.Page(1), 1062)->setChecked(true);
    Press(sheet, QDialogButtonBox::Ok);

    QVERIFY(sheet.DocumentModified());
    QCOMPARE(set.form.compare.embedded, std::uint8_t{1});
    QCOMPARE(set.form.compare.method, 3);
    QCOMPARE(set.form.compare.limit_index, 1);
    // Only FTP and shared keys are present. ICMP, bIsSumCheck and IOVERSIZE are missing because
    // the embedded set took the local page's values.
    QCOMPARE(StoredKeys(f.Stores().User().Path()),
             (std::set<std::string>{"synchro/ICMPFTP", "synchro/bIsSumCheckFTP",
                                    "synchro/IOVERSIZEFTP", "synchro/ThinkCharLarge",
                                    "synchro/ForceSmallCopy"}));
    // Choosing 1038 on the FTP page is stored as ICMPFTP 2. Choosing 1039 on the local page showed
    // up above as compare.method 3.
    QCOMPARE(f.Stores().User().GetInt("synchro", "ICMPFTP", -1), 2LL);
    QCOMPARE(f.Stores().User().GetInt("synchro", "ForceSmallCopy", -1), 1LL);

    // The next opening shows the set's own copy; Cancel leaves set and store alone.
    const kovalt::SyncSet before = set;
    // Built from the set alone: 1039 and 1061 come back checked even though the store has no local
    // keys.
    gui::CDiffSheet again(f.Settings(), f.Stores(), &set, nullptr);
    QVERIFY(Control<QRadioButton>(again.Page(0), 1039)->isChecked());
    QVERIFY(Control<QCheckBox>(again.Page(0), 1061)->isChecked());
    // The change is made before show and then cancelled, so the set must still equal its copy.
    Control<QCheckBox>(again.Page(0), 1061)->setChecked(false);
    again.show();
    Press(again, QDialogButtonBox::Cancel);
    QVERIFY(!again.DocumentModified());
    QVERIFY(set == before);
    // Even after the Cancel, ICMP never reached the store.
    QCOMPARE(StoredKeys(f.Stores().User().Path()).count("synchro/ICMP"), std::size_t{0});
  }

  void backupSheetStoresIntoTheSetAndTheFormatIntoKovaltIni() {
    DialogFixture f;
    f.Reload();
    kovalt::SyncSet set = BackupSet();
    {
      // Scoped so the cancelled sheet is gone before a second sheet is built on the same set.
      // Selecting 1036 and then cancelling must leave the set and KovaltIni untouched.
      gui::CCompSheet cancelled(set, f.Settings(), f.Stores(), nullptr);
      cancelled.show();
      Control<QRadioButton>(cancelled.Page(0), 1036)->setChecked(true);
      Press(cancelled, QDialogButtonBox::Cancel);
    }
    QVERIFY(set == BackupSet());
    QVERIFY(StoredKeys(f.Stores().Data().KovaltIni()).empty());

    gui::CCompSheet sheet(set, f.Settings(), f.Stores(), nullptr);
    QCOMPARE(sheet.windowTitle(), QStringLiteral("圧縮ﾊﾞｯｸｱｯﾌﾟの設定"));
    QWidget* place = sheet.Page(0);
    QWidget* method = sheet.Page(1);
    // archive_location_mode 2 shows as 1038 and archive_name_mode 1 as 1041. backup_method 1 shows
    // as 1037 and archive_format 1 as "lzh".
    QVERIFY(Control<QRadioButton>(place, 1038)->isChecked());
    QCOMPARE(Control<QLineEdit>(place, 1021)->text(), QStringLiteral("/srv/バックアップ/"));
    QVERIFY(Control<QRadioButton>(place, 1041)->isChecked());
    QCOMPARE(Control<QLineEdit>(place, 1022)->text(), QStringLiteral("keep.zip"));
    QVERIFY(Control<QRadioButton>(method, 1037)->isChecked());
    QCOMPARE(Control<QComboBox>(method, 1025)->currentText(), QStringLiteral("lzh"));
    QVERIFY(Control<QCheckBox>(method, 1039)->isChecked());

    Control<QRadioButton>(place, 1036)->setChecked(true);
    // Page 0 is a CCompressSetting. Taking a chosen folder appends the slash ("/mnt/保存" →
    // "/mnt/保存/") and checks 1038 again over the 1036 picked just before. That is why
    // archive_location_mode is still 2 after OK.
    static_cast<gui::CCompressSetting*>(place)->TakeChosenFolder(QStringLiteral("/mnt/保存"));
    QCOMPARE(Control<QLineEdit>(place, 1021)->text(), QStringLiteral("/mnt/保存/"));
    QVERIFY(Control<QRadioButton>(place, 1038)->isChecked());
    Control<QRadioButton>(place, 1040)->setChecked(true);
    Control<QRadioButton>(method, 1036)->setChecked(true);
    Control<QComboBox>(method, 1025)->setCurrentIndex(0);
    Control<QCheckBox>(method, 1039)->setChecked(false);
    sheet.show();
    Press(sheet, QDialogButtonBox::Ok);

    QCOMPARE(set.doc.archive_location_mode, 2);
    QCOMPARE(set.doc.fixed_archive_folder, std::string("/mnt/保存/"));
    QCOMPARE(set.doc.archive_name_mode, 0);
    QCOMPARE(set.doc.backup_method, 0);
    QCOMPARE(set.doc.archive_format, 0);
    // "30100" became "30000", so of the five characters only the third was rewritten.
    QCOMPARE(set.form.log_settings, std::string("30000"));
    // BackupSet never set compressed_backup, so the OK path writes 1 here.
    QCOMPARE(set.doc.compressed_backup, 1);
    // Of everything on the sheet, only the archive format reaches KovaltIni, stored as the string
    // "0" for combo index 0.
    QCOMPARE(StoredKeys(f.Stores().Data().KovaltIni()),
             std::set<std::string>{"CABINET_OPTION/COMPRESSMODE"});
    QCOMPARE(f.Stores().Ini().GetString("CABINET_OPTION", "COMPRESSMODE", ""), std::string("0"));
  }

  void logSettingsRebuildTheFiveCharactersAndStoreTheLevel() {
    DialogFixture f;
    f.Reload();
    kovalt::SyncSet set;
    set.form.log_settings = "21012";
    set.form.fixed_log_name = "run.log";
    set.doc.create_log = 0;
    {
      // Typing a level and cancelling must leave log_settings as "21012" and write no LOGLEVEL
      // key.
      gui::CLogFileSet cancelled(set, f.Settings(), f.Stores(), nullptr);
      cancelled.show();
      Control<QLineEdit>(&cancelled, 1020)->setText(QStringLiteral("3"));
      Press(cancelled, QDialogButtonBox::Cancel);
    }
    QCOMPARE(set.form.log_settings, std::string("21012"));
    QVERIFY(StoredKeys(f.Stores().Data().KovaltIni()).empty());

    gui::CLogFileSet dialog(set, f.Settings(), f.Stores(), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ログファイルの設定"));
    QCOMPARE(Control<QComboBox>(&dialog, 1025)->currentIndex(), 2);
    QCOMPARE(Control<QLineEdit>(&dialog, 1019)->text(), QStringLiteral("run.log"));
    QVERIFY(Control<QRadioButton>(&dialog, 1037)->isChecked());
    QVERIFY(Control<QRadioButton>(&dialog, 1039)->isChecked());  // the document's member
    QVERIFY(Control<QRadioButton>(&dialog, 1042)->isChecked());
    QCOMPARE(Control<QLineEdit>(&dialog, 1020)->text(), QStringLiteral("2"));
    // The level field takes at most two characters.
    QCOMPARE(Control<QLineEdit>(&dialog, 1020)->maxLength(), 2);

    Control<QComboBox>(&dialog, 1025)->setCurrentIndex(4);
    Control<QLineEdit>(&dialog, 1019)->setText(QStringLiteral("固定ログ.txt"));
    Control<QRadioButton>(&dialog, 1036)->setChecked(true);
    Control<QRadioButton>(&dialog, 1040)->setChecked(true);
    Control<QRadioButton>(&dialog, 1041)->setChecked(true);
    Control<QLineEdit>(&dialog, 1020)->setText(QStringLiteral("3"));
    dialog.show();
    Press(dialog, QDialogButtonBox::Ok);
    // Combo index 4 and level 3 become the first and last characters, "4…3". The three radio pairs
    // give the middle "010".
    QCOMPARE(set.form.log_settings, std::string("40103"));
    QCOMPARE(set.form.fixed_log_name, std::string("固定ログ.txt"));
    // create_log 0 showed as 1039, and choosing 1040 stores 1.
    QCOMPARE(set.doc.create_log, 1);
    QCOMPARE(StoredKeys(f.Stores().Data().KovaltIni()),
             std::set<std::string>{"SYNCHRO_OPTION/LOGLEVEL"});
    QCOMPARE(f.Stores().Ini().GetString("SYNCHRO_OPTION", "LOGLEVEL", ""), std::string("3"));
    // The level goes both to SYNCHRO_OPTION/LOGLEVEL as text and to the loaded settings' LOGLEVEL,
    // so no Reload is needed to see it.
    QCOMPARE(f.Settings().LOGLEVEL, 3);
  }

  void launchToolSettingsKeepEmptiedToolsAndWriteTheDoubleClick() {
    DialogFixture f;
    f.Stores().User().WriteString("synchro", "kickAppName", "/usr/bin/meld");
    f.Stores().User().WriteString("synchro", "kickAppName2", "/usr/bin/kdiff3");
    f.Stores().User().WriteInt("synchro", "doubleclickevnt", 1);
    f.Reload();
    {
      // The edit in 1023 is cancelled, so the store keeps only the three seeded keys and
      // kickAppName3 stays empty.
      gui::CToolSet cancelled(f.Settings(), f.Stores(), nullptr);
      cancelled.show();
      Control<QLineEdit>(&cancelled, 1023)->setText(QStringLiteral("/usr/bin/xxdiff"));
      Press(cancelled, QDialogButtonBox::Cancel);
    }
    QCOMPARE(StoredKeys(f.Stores().User().Path()),
             (std::set<std::string>{"synchro/kickAppName", "synchro/kickAppName2",
                                    "synchro/doubleclickevnt"}));
    QVERIFY(f.Settings().kickAppName3.empty());
    gui::CToolSet dialog(f.Settings(), f.Stores(), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("起動ツールの設定"));
    QCOMPARE(Control<QLineEdit>(&dialog, 1019)->text(), QStringLiteral("/usr/bin/meld"));
    QCOMPARE(Control<QLineEdit>(&dialog, 1021)->text(), QStringLiteral("/usr/bin/kdiff3"));
    QVERIFY(Control<QRadioButton>(&dialog, 1037)->isChecked());

    // A path with a space and an argument is stored verbatim.
    Control<QLineEdit>(&dialog, 1019)->setText(QStringLiteral("/opt/diff tool -a"));
    // Clearing this field does not erase the tool. kickAppName2 still reads "/usr/bin/kdiff3"
    // after OK.
    Control<QLineEdit>(&dialog, 1021)->clear();
    Control<QLineEdit>(&dialog, 1025)->setText(QStringLiteral("/usr/bin/filezilla"));
    // doubleclickevnt 1 showed as 1037, and 1039 is written as 2.
    Control<QRadioButton>(&dialog, 1039)->setChecked(true);
    dialog.show();
    Press(dialog, QDialogButtonBox::Ok);
    const kovalt::ProfileFile& user = f.Stores().User();
    QCOMPARE(user.GetString("synchro", "kickAppName", ""), std::string("/opt/diff tool -a"));
    QCOMPARE(user.GetString("synchro", "kickAppName2", ""), std::string("/usr/bin/kdiff3"));
    // The "absent" default comes back, so no kickAppName3 key was written, not even an empty one.
    QCOMPARE(user.GetString("synchro", "kickAppName3", "absent"), std::string("absent"));
    QCOMPARE(user.GetString("synchro", "kickOtherFtp", ""), std::string("/usr/bin/filezilla"));
    QCOMPARE(user.GetInt("synchro", "doubleclickevnt", -1), 2LL);
  }
};

QTEST_MAIN(SetSheetsTest)
#include "set_sheets_test.moc"
