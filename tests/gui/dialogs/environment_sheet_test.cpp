// The environment settings sheet on the offscreen platform: it opens with the stored values,
// OK writes exactly the keys of its pages, Cancel writes nothing, the cabinet size check keeps
// the sheet open, and the transfer page edits the ASCII extension list.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "dialog_fixture.h"
#include "gui/dialogs/environment_sheet.h"

using kovalt::test::Control;
using kovalt::test::DialogFixture;
using kovalt::test::StoredKeys;
namespace gui = kovalt::gui;

namespace {

// Clicks OK the way a user does, so every check the sheet makes before accepting also runs.
void PressOk(gui::PropertySheet& sheet) {
  sheet.Buttons()->button(QDialogButtonBox::Ok)->click();
}

// Collects the item texts in display order, for comparison with an expected QStringList.
QStringList Items(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

}  // namespace

class EnvironmentSheetTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheStoredValues() {
    DialogFixture f;
    // Every value goes into the user store or the Ini store before Reload, so the controls must
    // show stored values and not their defaults.
    kovalt::ProfileFile& user = f.Stores().User();
    user.WriteInt("BaseUse", "bNoConfirm", 1);
    user.WriteString("BaseUse", "iWide", "600");
    user.WriteInt("BaseUse", "iFtpMode", 1);
    user.WriteInt("config", "SubFixed", 1);
    user.WriteInt("synchro", "FTPLogFileOutput", 2);
    user.WriteInt("synchro", "FTPResumeMode", 2);
    kovalt::ProfileFile ini = f.Stores().Ini();
    ini.WriteString("SYNCHRO_OPTION", "ATTRIBUTE", "1");
    ini.WriteString("FTPTRANS", "ASCII_EXT", "c,h,cpp");
    ini.WriteString("FTPTRANS", "ALL_BINARY", "1");
    ini.WriteString("CABINET_OPTION", "MEDIA_SIZE", "2000.5");
    ini.WriteString("CABINET_OPTION", "MAX_ESCF", "5");
    ini.WriteString("SORT_OPTION", "FILE_NAME", "1");
    ini.WriteString("SORT_OPTION", "SIZE_MODE", "2");
    ini.WriteString("SORT_OPTION", "EXECSORT", "1");
    f.Reload();

    gui::EnvironmentSheet sheet(f.Settings(), f.Stores(), f.Questions(), nullptr);
    QCOMPARE(sheet.windowTitle(), QStringLiteral("環境設定"));
    // The sheet must have exactly five pages, reached below through Page(0) to Page(4).
    QCOMPARE(sheet.Tabs()->count(), 5);
    QWidget* system = sheet.Page(0);
    QVERIFY(Control<QCheckBox>(system, 1065)->isChecked());
    QVERIFY(!Control<QCheckBox>(system, 1073)->isChecked());
    QCOMPARE(Control<QLineEdit>(system, 1068)->text(), QStringLiteral("600"));
    QVERIFY(!Control<QCheckBox>(system, 1064)->isChecked());  // SubFixed shown inverted
    // Control numbers repeat across pages (1037 appears on pages 1, 2 and 4), so each lookup is
    // limited to one page.
    QVERIFY(Control<QRadioButton>(sheet.Page(1), 1037)->isChecked());
    QWidget* transfer = sheet.Page(2);
    QVERIFY(Control<QCheckBox>(transfer, 1045)->isChecked());
    // The stored "c,h,cpp" is split at the commas into one item each, keeping the stored order.
    QCOMPARE(Items(Control<QListWidget>(transfer, 1040)),
             (QStringList{QStringLiteral("c"), QStringLiteral("h"), QStringLiteral("cpp")}));
    QVERIFY(Control<QRadioButton>(transfer, 1037)->isChecked());
    QVERIFY(!Control<QCheckBox>(transfer, 1046)->isChecked());
    QVERIFY(Control<QCheckBox>(transfer, 1048)->isChecked());
    QVERIFY(Control<QRadioButton>(transfer, 1043)->isChecked());
    // MEDIA_SIZE appears as its stored text, decimal part included.
    QCOMPARE(Control<QLineEdit>(sheet.Page(3), 1019)->text(), QStringLiteral("2000.5"));
    QCOMPARE(Control<QLineEdit>(sheet.Page(3), 1021)->text(), QStringLiteral("5"));
    QWidget* list_view = sheet.Page(4);
    QVERIFY(Control<QRadioButton>(list_view, 1037)->isChecked());
    QVERIFY(Control<QRadioButton>(list_view, 1042)->isChecked());
    QVERIFY(Control<QCheckBox>(list_view, 1074)->isChecked());
    QVERIFY(Control<QRadioButton>(list_view, 1048)->isChecked());
  }

  // A fresh user has no store files, so what they hold after OK is what OK wrote.
  void okWritesExactlyTheKeysOfItsPagesAndCancelNothing() {
    DialogFixture f;
    f.Reload();
    {
      // This block makes the first sheet go away before the store files are read and a second
      // sheet is opened.
      gui::EnvironmentSheet sheet(f.Settings(), f.Stores(), f.Questions(), nullptr);
      sheet.show();
      Control<QCheckBox>(sheet.Page(0), 1065)->setChecked(true);
      Control<QLineEdit>(sheet.Page(3), 1019)->setText(QStringLiteral("300"));
      // Cancel after two edits: neither the store files nor the held settings may change.
      sheet.Buttons()->button(QDialogButtonBox::Cancel)->click();
      QCOMPARE(sheet.result(), int(QDialog::Rejected));
    }
    QVERIFY(StoredKeys(f.Stores().User().Path()).empty());
    QVERIFY(StoredKeys(f.Stores().Data().KovaltIni()).empty());
    // bNoConfirm is still 0, so Cancel also left the held settings alone, not only the files.
    QCOMPARE(f.Settings().bNoConfirm, 0);

    gui::EnvironmentSheet sheet(f.Settings(), f.Stores(), f.Questions(), nullptr);
    sheet.show();
    // OK with nothing changed still writes every key of every page.
    PressOk(sheet);
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    // The comparison is exact: a key that is missing or extra fails it. A control that starts
    // storing a new key must add it to one of these sets.
    const std::set<std::string> user_keys = {
        "BaseUse/bNoConfirm",       "BaseUse/bSubfolderDelchk", "BaseUse/bLeaveDate",
        "BaseUse/bParamAutoExit",   "BaseUse/bRecentUse",       "BaseUse/bChildNoMax",
        "BaseUse/iWide",            "BaseUse/iHeight",          "BaseUse/iFtpMode",
        "BaseUse/bNewIncludeSize",  "synchro/FTPLogFileOutput", "synchro/FTPPassiveMode",
        "synchro/FTPResumeMode",    "config/SubFixed",          "config/unipathmode",
        "config/pathSub",
    };
    const std::set<std::string> ini_keys = {
        "SYNCHRO_OPTION/ATTRIBUTE", "CABINET_OPTION/MEDIA_SIZE", "CABINET_OPTION/MAX_ESCF",
        "SORT_OPTION/FILE_NAME",    "SORT_OPTION/EXECSORT",      "SORT_OPTION/SIZE_MODE",
        "SORT_OPTION/VIEWPOSSAVE",  "SORT_OPTION/RESETPOS",      "FTPTRANS/ALL_BINARY",
        "FTPTRANS/ASCII_EXT",
    };
    QCOMPARE(StoredKeys(f.Stores().User().Path()), user_keys);
    QCOMPARE(StoredKeys(f.Stores().Data().KovaltIni()), ini_keys);
    // The values a fresh user starts with pass every check OK makes, so no question is asked.
    QVERIFY(f.Questions().asked.empty());
  }

  void bUseFtpPortKeepsTheValueItHad() {
    DialogFixture f;
    f.Stores().User().WriteInt("BaseUse", "bUseFtpPort", 1);
    f.Reload();
    f.Settings().bUseFtpPort = 0;  // a held value that differs must not reach the store
    gui::EnvironmentSheet sheet(f.Settings(), f.Stores(), f.Questions(), nullptr);
    sheet.show();
    PressOk(sheet);
    // The default of -1 tells a missing key apart from a stored 0 or 1.
    QCOMPARE(f.Stores().User().GetInt("BaseUse", "bUseFtpPort", -1), 1LL);
  }

  void cabinetSizeBelow200KeepsTheSheetOpen() {
    DialogFixture f;
    f.Reload();
    gui::EnvironmentSheet sheet(f.Settings(), f.Stores(), f.Questions(), nullptr);
    sheet.show();
    // The cabinet page is made current first so the refusal to leave it can be seen.
    sheet.Tabs()->setCurrentIndex(gui::EnvironmentSheet::kCabinetPage);
    Control<QLineEdit>(sheet.Page(3), 1019)->setText(QStringLiteral("150"));

    sheet.Tabs()->setCurrentIndex(0);  // leaving the page is refused
    QCOMPARE(sheet.Tabs()->currentIndex(), int(gui::EnvironmentSheet::kCabinetPage));
    PressOk(sheet);  // and so is OK
    QVERIFY(sheet.isVisible());
    // Two questions were asked, one for the refused page change and one for the refused OK, both
    // with the same text and caption.
    QCOMPARE(f.Questions().asked.size(), std::size_t{2});
    for (const auto& asked : f.Questions().asked) {
      QCOMPARE(asked.text, std::string(kovalt::kMediaSizeErrorText));
      QCOMPARE(QString::fromStdString(asked.caption), QStringLiteral("CABサイズエラー"));
    }
    // The Ini store is still empty, so the refused OK wrote nothing.
    QVERIFY(StoredKeys(f.Stores().Data().KovaltIni()).empty());

    Control<QLineEdit>(sheet.Page(3), 1019)->setText(QStringLiteral("1423.5"));
    PressOk(sheet);
    QVERIFY(!sheet.isVisible());
    QCOMPARE(f.Stores().Ini().GetString("CABINET_OPTION", "MEDIA_SIZE", ""),
             std::string("1423.5"));
    // 1423.5 times 1024 is 1457664, the byte count the held settings must show after OK.
    QCOMPARE(f.Settings().media_size_bytes, 1457664LL);
  }

  void turningSortAfterARunOffStoresMinusOne() {
    DialogFixture f;
    // EXECSORT starts at 1 so that checkbox 1074 is checked and radio button 1048 is enabled.
    f.Stores().Ini().WriteString("SORT_OPTION", "EXECSORT", "1");
    f.Reload();
    gui::EnvironmentSheet sheet(f.Settings(), f.Stores(), f.Questions(), nullptr);
    QCheckBox* sort_after_run = Control<QCheckBox>(sheet.Page(4), 1074);
    QRadioButton* by_time = Control<QRadioButton>(sheet.Page(4), 1048);
    QVERIFY(by_time->isEnabled());
    sort_after_run->setChecked(false);
    // Unchecking disables the dependent radio button at once, before OK is pressed.
    QVERIFY(!by_time->isEnabled());
    sheet.show();
    PressOk(sheet);
    // The unchecked state is stored as "-1", and the held value matches it.
    QCOMPARE(f.Stores().Ini().GetString("SORT_OPTION", "EXECSORT", ""), std::string("-1"));
    QCOMPARE(f.Settings().EXECSORT, -1);
  }

  void transferPageEditsTheAsciiList() {
    DialogFixture f;
    f.Reload();
    gui::EnvironmentSheet sheet(f.Settings(), f.Stores(), f.Questions(), nullptr);
    sheet.show();
    QWidget* page = sheet.Page(2);
    // The transfer page is made current so its buttons act on its own list.
    sheet.Tabs()->setCurrentWidget(page);
    QLineEdit* input = Control<QLineEdit>(page, 1019);
    QListWidget* list = Control<QListWidget>(page, 1040);
    QPushButton* add = Control<QPushButton>(page, 1072);
    // The input field takes at most six characters.
    QCOMPARE(input->maxLength(), 6);
    QCOMPARE(list->count(), 3);  // "-": html, htm, txt

    // Row 1 ("htm") is selected and removed with button 1074. Then "md" is added at the end,
    // giving html, txt, md.
    list->item(1)->setSelected(true);
    Control<QPushButton>(page, 1074)->click();
    input->setText(QStringLiteral("md"));
    add->click();
    QCOMPARE(Items(list), (QStringList{QStringLiteral("html"), QStringLiteral("txt"),
                                       QStringLiteral("md")}));
    // A successful add clears the input field.
    QVERIFY(input->text().isEmpty());

    // Fills the list from its current count of 3 up to 30 items, named e3 to e29.
    for (int i = list->count(); i < 30; ++i) {
      input->setText(QStringLiteral("e%1").arg(i));
      add->click();
    }
    QCOMPARE(list->count(), 30);
    input->setText(QStringLiteral("more"));
    add->click();  // a 31st extension is refused
    QCOMPARE(list->count(), 30);
    // A refused add leaves the text in the field.
    QCOMPARE(input->text(), QStringLiteral("more"));

    // Button 1076 brings back html, htm, txt, the list a fresh user starts with.
    Control<QPushButton>(page, 1076)->click();
    QCOMPARE(Items(list), (QStringList{QStringLiteral("html"), QStringLiteral("htm"),
                                       QStringLiteral("txt")}));
    input->setText(QStringLiteral("csv"));
    add->click();
    Control<QCheckBox>(page, 1045)->setChecked(true);
    PressOk(sheet);
    // The items are stored joined by commas, in list order.
    QCOMPARE(f.Stores().Ini().GetString("FTPTRANS", "ASCII_EXT", ""),
             std::string("html,htm,txt,csv"));
    QCOMPARE(f.Stores().Ini().GetString("FTPTRANS", "ALL_BINARY", ""), std::string("1"));
    QVERIFY(f.Settings().AllBinaryOn());
  }
};

QTEST_MAIN(EnvironmentSheetTest)
#include "environment_sheet_test.moc"
