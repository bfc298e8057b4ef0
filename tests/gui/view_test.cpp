// The main form driven as a user would: typing folders, the filter panel, runs, the display
// filter, sorting by column clicks, row edits, saving with the list and opening it again.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/archive/zip_test_support.h"
#include "core/param/run_flags.h"
#include "gui/command_ids.h"
#include "gui/ex_status_bar.h"
#include "gui/filter_panel.h"
#include "gui/flist_ctrl.h"
#include "gui/folder_lst_view.h"
#include "gui/kovalt_view.h"
#include "gui/result_table_model.h"
#include "gui/splitter_grip.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace gui = kovalt::gui;

namespace {

// Reads the display text of one cell. Row and column index the model in its current sort and
// display-filter order, so a check sees what the list shows rather than the stored row data.
QString Cell(gui::CKovaltView* view, int row, int column) {
  auto* model = view->Results();
  return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

// Collects column 0 of every row now in the result model, top to bottom. The model follows the
// display filter and the sort order, so comparing this list checks both at once.
QStringList Names(gui::CKovaltView* view) {
  QStringList names;
  for (int row = 0; row < view->Results()->rowCount(); ++row) names << Cell(view, row, 0);
  return names;
}

// Finds a child widget or action whose object name is the decimal form of the id, so id 1005 looks
// for a child named "1005". It returns null when no child of type T has that name, and the test
// then fails at that child's first use.
template <typename T>
T* Control(QWidget* parent, int id) {
  return parent->findChild<T*>(QString::number(id));
}

// Types text into the folder input and presses "追加".
void AddFolderTyped(gui::CKovaltView* view, const QString& text) {
  QLineEdit* input = view->FolderInput()->lineEdit();
  // Focus and a pass of pending events come before typing so the key clicks reach a shown, focused
  // input. The clear makes each call type its text alone, so an empty text presses 1005 on an
  // empty input.
  input->setFocus();
  QApplication::processEvents();
  input->clear();
  QTest::keyClicks(input, text);
  QTest::mouseClick(Control<QPushButton>(view, 1005), Qt::LeftButton);
}

// Compares base and comp through the menu command and waits for the list.
void Compare(GuiFixture& f, gui::CKovaltView* view, int command = gui::kIdCompare) {
  // The command UI is refreshed first so the action's state reflects the folders just added before
  // it is triggered.
  f.Frame().UpdateCommandUi();
  f.Frame().Action(command)->trigger();
  // The run works on a worker and the trigger returns before it ends, so this polls up to 20
  // seconds for the run to stop. The global idle flag must then read 1.
  QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);
  QCOMPARE(kovalt::g_bIdle.load(), 1);
}

void SelectRow(gui::CKovaltView* view, int row, Qt::KeyboardModifiers modifiers = {}) {
  gui::CFlistCtrl* list = view->ResultList();
  // Clicks the centre of the row's column-1 cell in the list viewport. Passing Control as a
  // modifier adds the row to the selection instead of replacing it.
  const QRect rect = list->visualRect(view->Results()->index(row, 1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

}  // namespace

class ViewTest : public QObject {
  Q_OBJECT

 private slots:
  // A plain folder gains a trailing "/" while a .zip path is kept as typed. The empty third call
  // must leave the count at 2, and the first folder added stays at index 0.
  void typedFoldersGetTheirSeparatorAndTheFirstIsTheBase() {
    GuiFixture f;
    gui::CKovaltView* view = f.Frame().NewDocument();
    AddFolderTyped(view, QStringLiteral("/srv/data"));
    AddFolderTyped(view, QStringLiteral("/media/usb/backup.zip"));
    AddFolderTyped(view, QString());  // an empty input adds nothing
    auto& folders = view->Set().doc.folders;
    QCOMPARE(folders.size(), std::size_t{2});
    QCOMPARE(folders[0].address, std::string("/srv/data/"));
    QCOMPARE(folders[1].address, std::string("/media/usb/backup.zip"));
    QVERIFY(folders[0].check && folders[1].check);
    QCOMPARE(view->Title(), QStringLiteral("srv-data)"));  // the record name of the set
    QVERIFY(view->Modified());
    // Enter in the folder input adds as well, and the history remembers the typed text.
    QLineEdit* input = view->FolderInput()->lineEdit();
    // Return alone adds the third folder, with no button press. The history lookup finds
    // "/srv/data" as typed, without the "/" the folder list added.
    QTest::keyClicks(input, QStringLiteral("/tmp/third"));
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(folders.size(), std::size_t{3});
    QVERIFY(view->FolderInput()->findText(QStringLiteral("/srv/data")) >= 0);
  }

  void rotateAndDeleteKey() {
    GuiFixture f;
    gui::CKovaltView* view = f.Frame().NewDocument();
    for (const char* name : {"/p", "/q", "/r"}) AddFolderTyped(view, QString::fromUtf8(name));
    // Button 1017 moves the first folder to the end, so p, q, r becomes q, r, p.
    QTest::mouseClick(view->Button(1017), Qt::LeftButton);
    auto& folders = view->Set().doc.folders;
    QCOMPARE(folders[0].address, std::string("/q/"));
    QCOMPARE(folders[1].address, std::string("/r/"));
    QCOMPARE(folders[2].address, std::string("/p/"));

    gui::CFolderLstView* list = view->FolderList();
    // Button 1012 is disabled with no row selected and enabled once row 1 is. Delete on the
    // focused list then removes row 1 ("/r/"), leaving q and p.
    QVERIFY(!view->Button(1012)->isEnabled());
    list->setFocus();
    list->selectRow(1);
    QVERIFY(view->Button(1012)->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(folders.size(), std::size_t{2});
    QCOMPARE(folders[1].address, std::string("/p/"));
  }

  void filterEntriesModesAndDuplicates() {
    GuiFixture f;
    gui::CKovaltView* view = f.Frame().NewDocument();
    gui::FilterPanel* panel = view->Filter();
    auto& doc = view->Set().doc;
    auto* list = Control<QListWidget>(panel, 1003);
    QVERIFY(!list->isEnabled());  // "すべて": nothing to edit

    // Radio 1001 chooses the extension include list, and label 1047 names the list being edited.
    QTest::mouseClick(Control<QRadioButton>(panel, 1001), Qt::LeftButton);
    QCOMPARE(Control<QLabel>(panel, 1047)->text(), QStringLiteral("拡張子:指定"));
    QLineEdit* input = panel->Input();
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("jpg"));
    QTest::keyClick(input, Qt::Key_Return);
    // Return and the add button both add. "JPG" is kept next to "jpg", so the duplicate check is
    // case-sensitive. No question is asked until an exact repeat arrives.
    QTest::keyClicks(input, QStringLiteral("JPG"));  // the duplicate test minds case
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    QCOMPARE(doc.ext_only, (std::vector<std::string>{"jpg", "JPG"}));
    QVERIFY(f.Questions().asked.empty());
    QTest::keyClicks(input, QStringLiteral("jpg"));
    QTest::keyClick(input, Qt::Key_Return);
    // The repeated "jpg" raises exactly one question with this text and caption, and the list
    // stays at 2 entries.
    QCOMPARE(f.Questions().asked.size(), std::size_t{1});
    QCOMPARE(f.Questions().asked[0].text, std::string("すでにセットされています。"));
    QCOMPARE(f.Questions().asked[0].caption, std::string("拡張子入力"));
    QCOMPARE(doc.ext_only.size(), std::size_t{2});

    // The except-list is a list of its own.
    QTest::mouseClick(Control<QRadioButton>(panel, 1002), Qt::LeftButton);
    QCOMPARE(Control<QLabel>(panel, 1047)->text(), QStringLiteral("拡張子:除く"));
    // The rejected "jpg" may still be in the input, so it is cleared before "tmp" is typed. The
    // except list starts empty and sets extension_mode to 2.
    QCOMPARE(list->count(), 0);
    input->clear();
    QTest::keyClicks(input, QStringLiteral("tmp"));
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(doc.ext_except, std::vector<std::string>{"tmp"});
    QCOMPARE(view->Set().form.extension_mode, 2);

    // An extension set replaces the file-name list, switching its mode from 0 to 1.
    QTest::mouseClick(Control<QRadioButton>(panel, 1009), Qt::LeftButton);
    QCOMPARE(Control<QLabel>(panel, 1047)->text(), QStringLiteral("ファイル:指定"));
    panel->SetCombo()->setFocus();
    panel->SetCombo()->setCurrentIndex(panel->SetCombo()->findText("Graphic Resource"));
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    QCOMPARE(doc.name_only.size(), std::size_t{8});
    QCOMPARE(doc.name_only.front(), std::string("png"));
    QCOMPARE(list->count(), 8);
    QCOMPARE(panel->SetCombo()->currentIndex(), 0);

    // "削除" removes the selected entries; with "すべて" nothing is shown to remove.
    list->item(0)->setSelected(true);
    QCOMPARE(input->text(), QStringLiteral("png"));
    QTest::mouseClick(Control<QPushButton>(panel, 1006), Qt::LeftButton);
    QCOMPARE(doc.name_only.size(), std::size_t{7});
    // Radio 1008 disables 1006 but keeps the 7 stored names, so changing the mode does not clear
    // the list.
    QTest::mouseClick(Control<QRadioButton>(panel, 1008), Qt::LeftButton);
    QVERIFY(!Control<QPushButton>(panel, 1006)->isEnabled());
    QCOMPARE(doc.name_only.size(), std::size_t{7});

    // The menu command switches the radios too.
    f.Frame().UpdateCommandUi();
    f.Frame().Action(gui::kIdFolderNamesExcept)->trigger();
    QVERIFY(Control<QRadioButton>(panel, 1032)->isChecked());
    f.Frame().Action(gui::kIdAllTargets)->trigger();
    QVERIFY(Control<QRadioButton>(panel, 1000)->isChecked());
    QVERIFY(Control<QRadioButton>(panel, 1008)->isChecked());
    QVERIFY(Control<QRadioButton>(panel, 1030)->isChecked());
  }

  // The normal comparison of this pair gives four rows. d.txt is missing from them; only the
  // delete check lists it.
  void compareShowsRowsFiltersSortsAndEdits() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = f.Frame().NewDocument();
    AddFolderTyped(view, QString::fromStdString(base.string()));
    AddFolderTyped(view, QString::fromStdString(comp.string()));

    Compare(f, view);
    QCOMPARE(view->Results()->rowCount(), 4);
    QCOMPARE(Names(view), (QStringList{"a.txt", "b.txt", "c.txt", "e.txt"}));
    f.Frame().UpdateCommandUi();
    // UpdateCommandUi refreshes the status panes, so pane 4 shows the row count and pane 0 the run
    // state.
    QCOMPARE(f.Frame().Status()->Pane(4)->text(), QStringLiteral("4 File(s)"));
    QCOMPARE(f.Frame().Status()->Pane(0)->text(), QStringLiteral("Process end"));
    QVERIFY(Cell(view, 0, 2).startsWith(QStringLiteral("基-")));

    // Display filters 1 to 3 and back.
    QTest::mouseClick(view->DisplayFilterRadio(1), Qt::LeftButton);
    QCOMPARE(Names(view), (QStringList{"a.txt", "c.txt"}));
    QTest::mouseClick(view->DisplayFilterRadio(2), Qt::LeftButton);
    QCOMPARE(Names(view), QStringList{"c.txt"});
    QTest::mouseClick(view->DisplayFilterRadio(3), Qt::LeftButton);
    QCOMPARE(Names(view), QStringList{"e.txt"});
    QTest::mouseClick(view->DisplayFilterRadio(0), Qt::LeftButton);
    QCOMPARE(view->Results()->rowCount(), 4);

    // A click on the name column sorts by path; the same column again reverses.
    QHeaderView* header = view->ResultList()->horizontalHeader();
    // Clicks the middle of a header section: its viewport position plus half its width, at half
    // the header height. This lands on the section whatever the column widths are.
    const auto click_header = [&](int section) {
      const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // The first click on column 0 sorts ascending and shows the indicator; a second click on it
    // reverses to descending.
    click_header(0);
    QCOMPARE(Names(view), (QStringList{"a.txt", "b.txt", "c.txt", "e.txt"}));
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 0);
    click_header(0);
    QCOMPARE(Names(view), (QStringList{"e.txt", "c.txt", "b.txt", "a.txt"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Another column starts in the first direction: the result text.
    click_header(1);
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // Withdraw and allow on selected rows.
    click_header(0);
    QCOMPARE(Names(view).front(), QStringLiteral("a.txt"));
    // A click on row 0 and a Control-click on row 2 give the selection indexes {0, 2}.
    SelectRow(view, 0);
    SelectRow(view, 2, Qt::ControlModifier);
    QCOMPARE(view->ResultList()->SelectedItems(), (std::vector<std::size_t>{0, 2}));
    // Withdraw sets a.txt to 0 and c.txt to 4 and marks the list as edited. Allow then sets a.txt
    // to 1 and c.txt to 5, each with its own action text.
    view->OnCommand(gui::kIdWithdrawAction);
    const auto* a = view->Results()->RowAt(0);
    const auto* c = view->Results()->RowAt(2);
    QCOMPARE(a->action_code, 0u);
    QCOMPARE(c->action_code, 4u);
    QCOMPARE(c->action_text, std::string("何もしません。"));
    QVERIFY(view->Set().form.list_edited != 0);
    view->OnCommand(gui::kIdAllowAction);
    QCOMPARE(a->action_code, 1u);
    QCOMPARE(a->action_text, std::string("上書きコピーします。"));
    QCOMPARE(c->action_code, 5u);
    QCOMPARE(c->action_text, std::string("コピーします。"));

    // Remove a row: the one after it is selected.
    SelectRow(view, 1);
    view->OnCommand(gui::kIdRemoveRows);
    QCOMPARE(Names(view), (QStringList{"a.txt", "c.txt", "e.txt"}));
    QCOMPARE(view->ResultList()->SelectedItems(), std::vector<std::size_t>{1});
    f.Frame().UpdateCommandUi();
    QCOMPARE(f.Frame().Status()->Pane(4)->text(), QStringLiteral("3 File(s)"));
  }

  void rowMenuOffersWhatTheFirstRowLacks() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = f.Frame().NewDocument();
    // The folders go in with their "/" already added, without typing into the form.
    view->AppendFolderEntry(QString::fromStdString(base.string() + "/"));
    view->AppendFolderEntry(QString::fromStdString(comp.string() + "/"));
    Compare(f, view);
    QMenu none;
    // FillRowMenu returns false when no row is selected, so no menu is offered.
    QVERIFY(!view->ResultList()->FillRowMenu(none));  // nothing selected, no menu
    SelectRow(view, 0);  // a.txt: an overwrite is planned
    QMenu planned;
    QVERIFY(view->ResultList()->FillRowMenu(planned));
    QCOMPARE(planned.title(), QStringLiteral("行属性"));
    // For a row with an action planned, only withdraw is enabled. For b.txt, with nothing planned,
    // only allow is enabled.
    QVERIFY(Control<QAction>(&planned, gui::kIdWithdrawAction)->isEnabled());
    QVERIFY(!Control<QAction>(&planned, gui::kIdAllowAction)->isEnabled());
    SelectRow(view, 1);  // b.txt: the same, nothing planned
    QMenu same;
    view->ResultList()->FillRowMenu(same);
    QVERIFY(!Control<QAction>(&same, gui::kIdWithdrawAction)->isEnabled());
    QVERIFY(Control<QAction>(&same, gui::kIdAllowAction)->isEnabled());
    // The menu's command reaches the rows: allowing b.txt plans an overwrite.
    Control<QAction>(&same, gui::kIdAllowAction)->trigger();
    QCOMPARE(view->Results()->RowAt(1)->action_code, 3u);

    // After a delete-check run the same menu gets another title and withdraw gets another label.
    Compare(f, view, gui::kIdDeleteCheck);
    SelectRow(view, 0);
    QMenu deletion;
    view->ResultList()->FillRowMenu(deletion);
    QCOMPARE(deletion.title(), QStringLiteral("行属性2"));
    QCOMPARE(Control<QAction>(&deletion, gui::kIdWithdrawAction)->text(),
             QStringLiteral("選択ファイルについて削除処理しない"));
  }

  void uncheckedFolderIsLeftOutOfTheRun() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    // base is paired with comp_a. comp_b comes from a second pair whose own base, "unused", is
    // never added.
    kovalt::test::MakeComparedPair(base, f.Home() / "comp_a");
    kovalt::test::MakeComparedPair(f.Home() / "unused", f.Home() / "comp_b");
    gui::CKovaltView* view = f.Frame().NewDocument();
    for (const char* name : {"base", "comp_a", "comp_b"}) {
      view->AppendFolderEntry(QString::fromStdString((f.Home() / name).string() + "/"));
    }
    f.Frame().UpdateCommandUi();
    // This command shows check boxes in the folder list. The click 8 pixels inside item 2's left
    // edge lands on its box and clears comp_b's check.
    f.Frame().Action(gui::kIdFolderCheckBoxes)->trigger();
    // A click on item 2's check box clears comparison folder B.
    gui::CFolderLstView* list = view->FolderList();
    const QRect item = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(item.left() + 8, item.center().y()));
    QVERIFY(!view->Set().doc.folders[2].check);
    // All four rows carry folder letter 'A', so the unchecked folder took no part in the run.
    Compare(f, view);
    QCOMPARE(view->Results()->rowCount(), 4);
    for (int row = 0; row < view->Results()->rowCount(); ++row) {
      QCOMPARE(view->Results()->RowAt(row)->folder_letter, 'A');
    }
    // Turning the check boxes off keeps B unchecked.
    f.Frame().UpdateCommandUi();
    // Hiding the check boxes again leaves each folder's check as it was: B stays cleared and A
    // stays set.
    f.Frame().Action(gui::kIdFolderCheckBoxes)->trigger();
    QVERIFY(!view->Set().doc.folders[2].check);
    QVERIFY(view->Set().doc.folders[1].check);
  }

  void gripAndWidthShowTheColumnBox() {
    GuiFixture f;
    gui::CKovaltView* view = f.Frame().NewDocument();
    auto* grip = Control<gui::SplitterGrip>(view, 1086);
    const int height = view->FolderList()->height();
    // The offset is clamped to kMaxOffset, and the folder list grows by exactly that amount over
    // its starting height. -500 likewise clamps to kMinOffset.
    grip->SetOffset(500);  // held within its range
    QCOMPARE(grip->Offset(), gui::SplitterGrip::kMaxOffset);
    QCOMPARE(view->FolderList()->height(), height + gui::SplitterGrip::kMaxOffset);
    grip->SetOffset(-500);
    QCOMPARE(view->FolderList()->height(), height + gui::SplitterGrip::kMinOffset);

    // The column box and "Fit" appear only on a wide enough form.
    QWidget* column_box = Control<QWidget>(view, 1081);
    QWidget* fit = Control<QWidget>(view, 1098);
    // Showing and hiding depend on the form width: 700 hides the column box; 1000 also shows
    // "Fit".
    view->resize(700, 600);
    QVERIFY(column_box->isHidden());
    view->resize(860, 600);  // 830 scaled: above the design width + 65, below + 120
    QVERIFY(!column_box->isHidden());
    QVERIFY(fit->isHidden());
    view->resize(1000, 600);
    QVERIFY(!fit->isHidden());
  }

  void sizeColumnsShowRightAlignedSizes() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    // SIZE_MODE is set before the document is created, so the new view starts with it.
    f.App().settings.SIZE_MODE = 2;
    gui::CKovaltView* view = f.Frame().NewDocument();
    AddFolderTyped(view, QString::fromStdString(base.string()));
    AddFolderTyped(view, QString::fromStdString(comp.string()));
    Compare(f, view);
    f.Frame().UpdateCommandUi();
    // If the run did not already show the size columns, the action turns them on. Then the model
    // has 7 columns with "サイズ" at 3.
    if (!view->Results()->SizeColumns()) f.Frame().Action(gui::kIdSizeColumns)->trigger();
    QCOMPARE(view->Results()->columnCount(), 7);
    QCOMPARE(view->Results()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("サイズ"));
    // Row 2's base size shows a unit form plus the byte count 1,536 with thousands separators.
    QCOMPARE(Cell(view, 2, 3), QStringLiteral("1.51KB(1,536)"));
    // Sorting by base size puts the largest first.
    QHeaderView* header = view->ResultList()->horizontalHeader();
    const int x = header->sectionViewportPosition(3) + header->sectionSize(3) / 2;
    // One click on the size header puts a.txt first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    QCOMPARE(Names(view).front(), QStringLiteral("a.txt"));
    f.Frame().UpdateCommandUi();
    // Toggling the action again takes the model back to 5 columns, so the size display adds two.
    f.Frame().Action(gui::kIdSizeColumns)->trigger();
    QCOMPARE(view->Results()->columnCount(), 5);
  }

  void deleteCheckMakesADeletionList() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = f.Frame().NewDocument();
    AddFolderTyped(view, QString::fromStdString(base.string()));
    AddFolderTyped(view, QString::fromStdString(comp.string()));
    Compare(f, view, gui::kIdDeleteCheck);
    // The delete check lists only d.txt. It relabels filter radio 1 and disables 2 and 3, and it
    // removes nothing.
    QCOMPARE(Names(view), QStringList{"d.txt"});
    QCOMPARE(view->DisplayFilterRadio(1)->text(), QStringLiteral("削除対象のみ表示"));
    QVERIFY(!view->DisplayFilterRadio(2)->isEnabled());
    QVERIFY(!view->DisplayFilterRadio(3)->isEnabled());
    QVERIFY(std::filesystem::exists(comp / "d.txt"));  // a check deletes nothing

    // The incremental delete asks first: Cancel keeps the file, OK removes it.
    f.Questions().answers = {kovalt::Answer::kCancel};
    Compare(f, view, gui::kIdIncrementalDelete);
    QVERIFY(std::filesystem::exists(comp / "d.txt"));
    Compare(f, view, gui::kIdIncrementalDelete);
    QCOMPARE(f.Questions().asked.back().text,
             std::string("比較先フォルダ側のみ存在し、基準フォルダに存在しないファイルは削除されます。"
                         "よろしいですか？"));
    QVERIFY(!std::filesystem::exists(comp / "d.txt"));
    QVERIFY(std::filesystem::exists(comp / "a.txt"));
  }

  void synchroniseAsksAndCopies() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = f.Frame().NewDocument();
    AddFolderTyped(view, QString::fromStdString(base.string()));
    AddFolderTyped(view, QString::fromStdString(comp.string()));
    // Cancel refuses the run.
    f.Questions().answers = {kovalt::Answer::kCancel};
    Compare(f, view, gui::kIdSynchronise);
    QVERIFY(!std::filesystem::exists(comp / "c.txt"));
    // OK copies; the rows come while the worker runs and stay after its end.
    Compare(f, view, gui::kIdSynchronise);
    // The second run asks again, so two questions are recorded. QTRY_VERIFY keeps polling until
    // c.txt appears, and a.txt is overwritten to 3000 bytes.
    QCOMPARE(f.Questions().asked.size(), std::size_t{2});
    QCOMPARE(f.Questions().asked[1].text,
             std::string("比較先フォルダ側ファイルで更新対象は上書きされ、存在しない場合はコピーされます。"
                         "よろしいですか？"));
    QTRY_VERIFY(std::filesystem::exists(comp / "c.txt"));
    QCOMPARE(std::filesystem::file_size(comp / "a.txt"), std::uintmax_t{3000});
    QVERIFY(Names(view).contains(QStringLiteral("c.txt")));
    for (int row = 0; row < view->Results()->rowCount(); ++row) {
      if (Cell(view, row, 0) == QStringLiteral("c.txt")) {
        // The copied row's code is 21: copy code 5 with bit 16 added.
        QCOMPARE(view->Results()->RowAt(row)->action_code, 5u | 16u);
      }
    }
  }

  void synchroniseWithCompressedBackupKeepsTheOverwrittenFile() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = f.Frame().NewDocument();
    AddFolderTyped(view, QString::fromStdString(base.string()));
    AddFolderTyped(view, QString::fromStdString(comp.string()));
    // Check box 1020 sets compressed_backup to 1 for the run.
    QTest::mouseClick(Control<QCheckBox>(view, 1020), Qt::LeftButton);
    QCOMPARE(view->Set().form.compressed_backup, 1);
    Compare(f, view, gui::kIdSynchronise);
    QCOMPARE(std::filesystem::file_size(comp / "a.txt"), std::uintmax_t{3000});
    int archives = 0;
    // Counts every .zip under the home folder; exactly one must exist after the run.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(f.Home())) {
      if (entry.path().extension() == ".zip") ++archives;
    }
    QCOMPARE(archives, 1);  // the old a.txt went into the backup archive first
  }

  void whatTheArchiveStepSaysIsShownAfterTheRun() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    // The backup archive (behind a stub, so copied whole) holds an entry that cannot be
    // carried over: the step completes it with a note.
    kovalt::test::WriteBytes(
        comp / "base.zip",
        "stub" + kovalt::test::BuildZip({{.name = std::string("x\0y", 3), .data = "1"}}));
    gui::CKovaltView* view = f.Frame().NewDocument();
    AddFolderTyped(view, QString::fromStdString(base.string()));
    AddFolderTyped(view, QString::fromStdString(comp.string()));
    QTest::mouseClick(Control<QCheckBox>(view, 1020), Qt::LeftButton);
    Compare(f, view, gui::kIdSynchronise);
    QCOMPARE(std::filesystem::file_size(comp / "a.txt"), std::uintmax_t{3000});
    QVERIFY(!f.Questions().asked.empty());
    const std::string& told = f.Questions().asked.back().text;
    // The last question must begin with the note prefix. QVERIFY2 prints the actual text if it
    // does not.
    QVERIFY2(told.starts_with("Backup archive note: "), told.c_str());
  }

  void savedEditedListOpensAgain() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = f.Frame().NewDocument();
    AddFolderTyped(view, QString::fromStdString(base.string()));
    AddFolderTyped(view, QString::fromStdString(comp.string()));
    Compare(f, view);
    SelectRow(view, 1);
    // Removing row 1 leaves three rows and marks the list as edited, which makes saving ask the
    // question below.
    view->OnCommand(gui::kIdRemoveRows);
    QCOMPARE(view->Results()->rowCount(), 3);

    const QString path = QString::fromStdString((f.Home() / "set.kvt").string());
    f.Questions().answers = {kovalt::Answer::kYes};  // keep the edited list
    QVERIFY(view->SaveTo(path));
    QCOMPARE(f.Questions().asked.back().text,
             std::string("編集されたリストビューの比較結果も保存しますか？"));
    // A successful save clears the modified flag.
    QVERIFY(!view->Modified());
    // Closing all subwindows and waiting until no views remain ensures the reopened view is built
    // only from the saved file.
    f.Frame().Mdi()->closeAllSubWindows();
    QTRY_COMPARE(f.Frame().Views().size(), 0);

    gui::CKovaltView* reopened = f.Frame().OpenDocument(path);
    QVERIFY(reopened);
    QCOMPARE(reopened->Set().doc.folders.size(), std::size_t{2});
    // The edited three-row list comes back as saved, and list_edited is still set. The title
    // becomes the file name, and the path heads the recent list.
    QCOMPARE(Names(reopened), (QStringList{"a.txt", "c.txt", "e.txt"}));
    QCOMPARE(Cell(reopened, 0, 2), QStringLiteral("基---/--/--,-:-"));
    QVERIFY(reopened->Set().form.list_edited != 0);
    QCOMPARE(reopened->Title(), QStringLiteral("set.kvt"));
    QCOMPARE(f.Frame().Recent().Entries().front(), path);
  }
};

// QTEST_MAIN creates the application and runs each private slot as a test. The moc include
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(ViewTest)
#include "view_test.moc"
