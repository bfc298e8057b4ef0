// The extension set editor on the offscreen platform: selecting, adding and naming in place,
// deleting, "現設定追加" from each filter list, "記録" and "ｷｬﾝｾﾙ".
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "core/syncset/extension_sets.h"
#include "dialog_fixture.h"
#include "gui/dialogs/extension_set_editor.h"

using kovalt::ExtensionSet;
using kovalt::FilterKind;
using kovalt::test::Control;
using kovalt::test::DialogFixture;
namespace gui = kovalt::gui;
using Sets = std::vector<ExtensionSet>;

namespace {

// The two sets written to the file and also used as the application's list, so both can be
// compared after "記録" or "ｷｬﾝｾﾙ".
const Sets kStored = {{"Web", "html,css"}, {"画像", "png,jpg"}};

// The editor over a file holding kStored, and the application's list it replaces.
struct Editor {
  // Members are built in declaration order: the fixture's home exists before the file is written
  // and the dialog is made. The dialog is destroyed before app_sets, which it was given.
  DialogFixture f;
  std::filesystem::path file = f.Home() / "extsets_unicd.txt";
  Sets app_sets = kStored;
  std::unique_ptr<gui::ExtensionSetEditor> dialog;
  bool active = false;

  explicit Editor(const kovalt::SyncSet* current = nullptr,
                  FilterKind kind = FilterKind::kExtension) {
    std::error_code ec;
    kovalt::WriteExtensionSetFile(file, kStored, ec);
    dialog = std::make_unique<gui::ExtensionSetEditor>(app_sets, file, current, kind,
                                                       f.Questions(), nullptr);
    dialog->show();
    dialog->activateWindow();
    active = QTest::qWaitForWindowActive(dialog.get());  // in-place editing needs the focus
  }
  QTableWidget* List() { return Control<QTableWidget>(dialog.get(), 1083); }
  QLineEdit* Entry() { return Control<QLineEdit>(dialog.get(), 1019); }
  void Click(int id) { Control<QPushButton>(dialog.get(), id)->click(); }
};

// Returns the list's open in-place editor, or nullptr.
QLineEdit* InPlaceEditor(QTableWidget* list) {
  // Looks among the viewport's children, where the delegate's editor is placed. Only a visible one
  // counts as open.
  for (QLineEdit* candidate : list->viewport()->findChildren<QLineEdit*>()) {
    if (candidate->isVisible()) return candidate;
  }
  return nullptr;
}

// Types name into the open in-place editor of the list and ends it with Enter.
void TypeName(QTableWidget* list, const QString& name) {
  QLineEdit* editor = InPlaceEditor(list);
  QVERIFY(editor != nullptr);
  editor->setText(name);  // keyClicks takes ASCII only
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits through a queued call
}

}  // namespace

class ExtensionSetEditorTest : public QObject {
  Q_OBJECT

 private slots:
  // The first check needs the focus that in-place editing depends on.
  void selectingASetStoresTheTextOfTheOneBefore() {
    Editor e;
    QVERIFY(e.active);
    QCOMPARE(e.dialog->windowTitle(), QStringLiteral("拡張子セットの編集"));
    QCOMPARE(e.List()->rowCount(), 2);
    QCOMPARE(e.List()->item(1, 0)->text(), QStringLiteral("画像"));
    QVERIFY(!Control<QPushButton>(e.dialog.get(), 1078)->isEnabled());  // no sync set open
    e.List()->setCurrentCell(0, 0);
    QCOMPARE(e.Entry()->text(), QStringLiteral("html,css"));
    e.Entry()->setText(QStringLiteral("html,css,js"));
    e.List()->setCurrentCell(1, 0);
    QCOMPARE(e.Entry()->text(), QStringLiteral("png,jpg"));
    // The text edited for set 0 was saved into Sets() when another row was selected.
    QCOMPARE(e.dialog->Sets()[0].entry_text, std::string("html,css,js"));
  }

  void addInsertsAfterTheSelectionAndNamesInPlace() {
    Editor e;
    e.List()->setCurrentCell(0, 0);
    e.Entry()->setText(QStringLiteral("html,css,js"));
    // Button 1072 with row 0 current inserts the new set at row 1, opens its name editor and
    // clears the entry field.
    e.Click(1072);
    QCOMPARE(e.List()->rowCount(), 3);
    QCOMPARE(e.List()->currentRow(), 1);
    QVERIFY(InPlaceEditor(e.List()) != nullptr);
    QVERIFY(e.Entry()->text().isEmpty());
    TypeName(e.List(), QStringLiteral("スクリプト"));
    // Ending the name with Enter moves the focus to the entry field, ready for the set's
    // extensions.
    QVERIFY(e.Entry()->hasFocus());
    e.Entry()->setText(QStringLiteral("js,ts"));
    e.Click(1);  // 記録
    QCOMPARE(e.dialog->result(), int(QDialog::Accepted));
    const Sets expected = {{"Web", "html,css,js"}, {"スクリプト", "js,ts"}, {"画像", "png,jpg"}};
    // The file and the application's list both hold the new set between "Web" and the image set.
    QCOMPARE(kovalt::ReadExtensionSetFile(e.file), expected);
    QCOMPARE(e.app_sets, expected);
  }

  void addWithoutASelectionTakesTheTextForTheNewSet() {
    Editor e;
    // With no current cell, the new set goes to the end with kNewSetName and takes the text
    // already typed.
    e.List()->setCurrentCell(-1, -1);
    e.Entry()->setText(QStringLiteral("mp3,wav"));
    e.Click(1072);
    QCOMPARE(e.List()->rowCount(), 3);
    QCOMPARE(e.List()->item(2, 0)->text(), QString::fromUtf8(gui::kNewSetName));
    QCOMPARE(e.dialog->Sets()[2].entry_text, std::string("mp3,wav"));
    QCOMPARE(e.dialog->Sets()[2].name, std::string(gui::kNewSetName));
  }

  void renamingInPlaceKeepsTheEntryText() {
    Editor e;
    e.List()->setCurrentCell(1, 0);
    e.List()->editItem(e.List()->item(1, 0));
    TypeName(e.List(), QStringLiteral("写真"));
    // Renaming changes only the name. The entry text stays "png,jpg".
    QCOMPARE(e.dialog->Sets()[1], (ExtensionSet{"写真", "png,jpg"}));
    QCOMPARE(e.Entry()->text(), QStringLiteral("png,jpg"));
  }

  void deleteRemovesEverySelectedSet() {
    Editor e;
    e.List()->setCurrentCell(0, 0);
    e.Click(1072);
    TypeName(e.List(), QStringLiteral("空"));
    // The rows are Web, 空 and the image set. Everything is selected except row 1, so deleting
    // leaves only 空 with its empty text.
    e.List()->selectAll();
    e.List()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 0), false);
    e.Click(1074);
    QCOMPARE(e.dialog->Sets(), (Sets{{"空", ""}}));
    QCOMPARE(e.List()->rowCount(), 1);
  }

  void currentSettingsMakeASetFromTheListThePanelShows() {
    kovalt::SyncSet set;
    set.doc.ext_only = {"jpg", "png"};
    set.doc.ext_except = {"tmp", "bak"};
    set.doc.name_only = {"README"};
    set.doc.name_except = {"Thumbs.db", "desktop.ini"};
    set.doc.folder_name_only = {"src"};
    set.doc.folder_name_except = {".svn", ".git"};
    struct Case {
      FilterKind kind;
      int mode;
      const char* entry_text;
    } cases[] = {
        {FilterKind::kExtension, 0, "jpg,png"},
        {FilterKind::kExtension, 1, "jpg,png"},
        {FilterKind::kExtension, 2, "tmp,bak"},
        {FilterKind::kFileName, 1, "README"},
        {FilterKind::kFileName, 2, "Thumbs.db,desktop.ini"},
        {FilterKind::kFolderName, 0, "src"},
        {FilterKind::kFolderName, 2, ".svn,.git"},
    };
    for (const Case& c : cases) {
      // All three modes get the same value, so whichever filter kind the editor is opened for
      // reads c.mode.
      set.form.extension_mode = set.form.file_name_mode = set.form.folder_name_mode = c.mode;
      Editor e(&set, c.kind);
      e.List()->setCurrentCell(0, 0);
      e.Entry()->setText(QStringLiteral("html"));
      // Button 1078 inserts a set after the selected one, holding the list that the kind and mode
      // pick. The set count goes from two to three.
      e.Click(1078);
      const Sets& sets = e.dialog->Sets();
      QCOMPARE(sets.size(), std::size_t{3});
      QCOMPARE(sets[0].entry_text, std::string("html"));  // the selected set keeps its own
      QCOMPARE(sets[1].entry_text, std::string(c.entry_text));
      // The entry field shows the new set's text, so the new set is the current one.
      QCOMPARE(e.Entry()->text(), QString::fromUtf8(c.entry_text));
    }
  }

  void recordRewritesTheFileAndTellsTheViewsCancelWritesNothing() {
    {
      Editor e;
      QSignalSpy recorded(e.dialog.get(), &gui::ExtensionSetEditor::Recorded);
      e.List()->setCurrentCell(1, 0);
      e.Entry()->setText(QStringLiteral("png,jpg,gif"));
      e.Click(2);  // ｷｬﾝｾﾙ
      QCOMPARE(e.dialog->result(), int(QDialog::Rejected));
      // After Cancel the file, the application's list and the Recorded signal are all untouched,
      // even though the text was edited.
      QCOMPARE(kovalt::ReadExtensionSetFile(e.file), kStored);
      QCOMPARE(e.app_sets, kStored);
      QCOMPARE(recorded.count(), 0);
    }
    Editor e;
    QSignalSpy recorded(e.dialog.get(), &gui::ExtensionSetEditor::Recorded);
    e.List()->setCurrentCell(1, 0);
    e.Entry()->setText(QStringLiteral("png,jpg,gif"));  // taken by 記録 itself
    e.Click(1);
    const Sets expected = {{"Web", "html,css"}, {"画像", "png,jpg,gif"}};
    QCOMPARE(kovalt::ReadExtensionSetFile(e.file), expected);
    QCOMPARE(e.app_sets, expected);
    QCOMPARE(recorded.count(), 1);
  }

  void aFileThatCannotBeWrittenKeepsTheEditorOpen() {
    Editor e;
    std::filesystem::remove(e.file);
    std::filesystem::create_directory(e.file);  // a folder in the file's place
    e.Click(1);
    QVERIFY(e.dialog->isVisible());
    // The failed write is reported with one message, and the application's list keeps its earlier
    // sets.
    QCOMPARE(e.f.Questions().asked.size(), std::size_t{1});
    QCOMPARE(e.app_sets, kStored);
  }
};

QTEST_MAIN(ExtensionSetEditorTest)
#include "extension_set_editor_test.moc"
