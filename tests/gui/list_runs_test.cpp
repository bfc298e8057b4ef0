// The runs over the result list as a user starts them from the form: the list compare, the list
// synchronise, the row action on selected rows and making the comparison folders before a
// synchronise.
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include "core/param/run_flags.h"
#include "core/rows/result_row.h"
#include "gui/command_ids.h"
#include "gui/ex_status_bar.h"
#include "gui/flist_ctrl.h"
#include "gui/kovalt_view.h"
#include "gui/result_table_model.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace fs = std::filesystem;
namespace gui = kovalt::gui;

namespace {

// Triggers a command as the menu does and waits until the form's run (if any) has ended.
void Run(GuiFixture& f, gui::CKovaltView* view, int command) {
  f.Frame().UpdateCommandUi();
  QAction* action = f.Frame().Action(command);
  QVERIFY(action->isEnabled());
  action->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);
  QCOMPARE(kovalt::g_bIdle.load(), 1);
}

gui::CKovaltView* ComparedView(GuiFixture& f, const fs::path& base, const fs::path& comp) {
  gui::CKovaltView* view = f.Frame().NewDocument();
  view->AppendFolderEntry(QString::fromStdString(base.string() + "/"));
  view->AppendFolderEntry(QString::fromStdString(comp.string() + "/"));
  Run(f, view, gui::kIdCompare);
  return view;
}

int ItemOf(gui::CKovaltView* view, const char* name) {
  auto* model = view->Results();
  for (int item = 0; item < model->rowCount(); ++item) {
    if (model->data(model->index(item, 0), Qt::DisplayRole).toString() == QLatin1String(name)) {
      return item;
    }
  }
  return -1;
}

const kovalt::CResultRow& RowNamed(gui::CKovaltView* view, const char* name) {
  const int item = ItemOf(view, name);
  if (item < 0) qFatal("no row %s", name);
  return *view->Results()->RowAt(item);
}

QString ActionHeader(gui::CKovaltView* view) {
  auto* model = view->Results();
  return model->headerData(model->columnCount() - 1, Qt::Horizontal, Qt::DisplayRole).toString();
}

void Select(gui::CKovaltView* view, std::initializer_list<const char*> names) {
  gui::CFlistCtrl* list = view->ResultList();
  list->clearSelection();
  for (const char* name : names) {
    const QRect rect = list->visualRect(view->Results()->index(ItemOf(view, name), 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
  }
}

}  // namespace

class ListRunsTest : public QObject {
  Q_OBJECT

 private slots:
  void listSyncCarriesOutTheListedActionsOnce() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = ComparedView(f, base, comp);
    Select(view, {"c.txt"});
    view->OnCommand(gui::kIdWithdrawAction);

    f.Questions().answers = {kovalt::Answer::kCancel};
    Run(f, view, gui::kIdListSync);
    QCOMPARE(f.Questions().asked.back().text,
             std::string("リストコントロールの処理内容が実行されます。よろしいですか？"));
    QCOMPARE(fs::file_size(comp / "a.txt"), std::uintmax_t{1000});  // Cancel: nothing done

    Run(f, view, gui::kIdListSync);
    QCOMPARE(fs::file_size(comp / "a.txt"), std::uintmax_t{3000});
    QVERIFY(!fs::exists(comp / "c.txt"));                   // withdrawn
    QCOMPARE(fs::file_size(comp / "e.txt"), std::uintmax_t{700});  // newer there: no action
    // The rows changed in place, in their places, and say what was done.
    QCOMPARE(view->Results()->rowCount(), 4);
    QVERIFY(RowNamed(view, "a.txt").action_code & kovalt::kOutcomeDone);
    QCOMPARE(RowNamed(view, "c.txt").action_code & kovalt::kOutcomeDone, 0u);
    QCOMPARE(ActionHeader(view), QStringLiteral("処理内容(結果)"));
    QVERIFY(f.Frame().Status()->Pane(0)->text().endsWith(QStringLiteral(" executed.")));

    // Allowed again, c.txt is copied by the next list synchronise; a.txt, done before, is
    // passed over and keeps what the first run said.
    Select(view, {"c.txt"});
    view->OnCommand(gui::kIdAllowAction);
    const std::string a_done(std::string_view(RowNamed(view, "a.txt").action_text));
    Run(f, view, gui::kIdListSync);
    QCOMPARE(fs::file_size(comp / "c.txt"), std::uintmax_t{1536});
    QVERIFY(RowNamed(view, "c.txt").action_code & kovalt::kOutcomeDone);
    QCOMPARE(std::string(std::string_view(RowNamed(view, "a.txt").action_text)), a_done);
    QCOMPARE(RowNamed(view, "a.txt").action_code & kovalt::kOutcomeBits, kovalt::kOutcomeDone);
  }

  void rowActionHandlesExactlyTheSelectedRows() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    GuiFixture::WriteFile(base / "f.txt", 64, 30);
    GuiFixture::WriteFile(base / "g.txt", 65, 30);
    gui::CKovaltView* view = ComparedView(f, base, comp);
    // Under a display filter the items are not the rows: the row action goes by the items.
    QTest::mouseClick(view->DisplayFilterRadio(1), Qt::LeftButton);
    QCOMPARE(view->Results()->rowCount(), 4);  // a, c, f, g
    const QString header = ActionHeader(view);
    Select(view, {"c.txt", "g.txt"});
    QMenu menu;
    QVERIFY(view->ResultList()->FillRowMenu(menu));
    QAction* run = menu.findChild<QAction*>(QString::number(gui::kIdRunSelectedRows));
    QCOMPARE(run->text(), QStringLiteral("選択行の処理内容を実行する。"));
    const std::size_t asked = f.Questions().asked.size();
    run->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!view->RunActive(), 20000);

    QCOMPARE(f.Questions().asked.size(), asked);  // no question
    QVERIFY(fs::exists(comp / "c.txt"));
    QVERIFY(fs::exists(comp / "g.txt"));
    QVERIFY(!fs::exists(comp / "f.txt"));
    QCOMPARE(fs::file_size(comp / "a.txt"), std::uintmax_t{1000});
    QVERIFY(RowNamed(view, "g.txt").action_code & kovalt::kOutcomeDone);
    QCOMPARE(RowNamed(view, "f.txt").action_code & kovalt::kOutcomeDone, 0u);
    // The form is left as it was.
    QCOMPARE(ActionHeader(view), header);
    QVERIFY(view->DisplayFilterRadio(1)->isChecked());
    QCOMPARE(view->Results()->rowCount(), 4);
  }

  void listCompareLooksAgainAtTheListedRowsOnly() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "comp";
    kovalt::test::MakeComparedPair(base, comp);
    gui::CKovaltView* view = ComparedView(f, base, comp);
    QTest::mouseClick(view->DisplayFilterRadio(1), Qt::LeftButton);  // a and c listed
    // c.txt arrives at the comparison folder as the base has it; a.txt's base goes; b.txt,
    // not listed, changes too.
    fs::copy_file(base / "c.txt", comp / "c.txt");
    fs::last_write_time(comp / "c.txt", fs::last_write_time(base / "c.txt"));
    fs::remove(base / "a.txt");
    GuiFixture::WriteFile(base / "b.txt", 2500, 70);

    Run(f, view, gui::kIdListCompare);
    QTest::mouseClick(view->DisplayFilterRadio(0), Qt::LeftButton);
    QCOMPARE(view->Results()->rowCount(), 4);
    QCOMPARE(RowNamed(view, "a.txt").action_code, 0u);
    QCOMPARE(RowNamed(view, "c.txt").action_code & (kovalt::kActionBit | kovalt::kCodeMissing), 0u);
    QCOMPARE(RowNamed(view, "b.txt").base_size, std::uint64_t{2000});  // not looked at
    QCOMPARE(ActionHeader(view), QStringLiteral("処理内容"));
    // Nothing left to list under the action filter: the list commands wait for rows.
    QTest::mouseClick(view->DisplayFilterRadio(1), Qt::LeftButton);
    QCOMPARE(view->Results()->rowCount(), 0);
    f.Frame().UpdateCommandUi();
    QVERIFY(!f.Frame().Action(gui::kIdListSync)->isEnabled());
    QVERIFY(!f.Frame().Action(gui::kIdListCompare)->isEnabled());
  }

  void makeFoldersThenSynchronise() {
    GuiFixture f;
    const auto base = f.Home() / "base";
    const auto comp = f.Home() / "backups" / "x" / "y";
    GuiFixture::WriteFile(base / "a.txt", 100, 0);
    gui::CKovaltView* view = f.Frame().NewDocument();
    view->AppendFolderEntry(QString::fromStdString(base.string() + "/"));
    view->AppendFolderEntry(QString::fromStdString(comp.string() + "/"));
    const std::string question = "比較先フォルダＡ以降を作成してからコピーされます。よろしいですか？";

    f.Questions().answers = {kovalt::Answer::kCancel};
    Run(f, view, gui::kIdMakeFoldersAndCopy);
    QCOMPARE(f.Questions().asked.back().text, question);
    QVERIFY(!fs::exists(f.Home() / "backups"));

    Run(f, view, gui::kIdMakeFoldersAndCopy);
    QCOMPARE(f.Questions().asked.size(), std::size_t{3});
    QCOMPARE(f.Questions().asked[1].text, question);
    QVERIFY(f.Questions().asked[2].text.starts_with("比較先フォルダ側ファイルで更新対象は"));
    QCOMPARE(fs::file_size(comp / "a.txt"), std::uintmax_t{100});
  }

  void makeFoldersStopsWithoutTheBaseFolder() {
    GuiFixture f;
    const auto base = f.Home() / "gone";
    const auto comp = f.Home() / "comp";
    gui::CKovaltView* view = f.Frame().NewDocument();
    view->AppendFolderEntry(QString::fromStdString(base.string() + "/"));
    view->AppendFolderEntry(QString::fromStdString(comp.string() + "/"));
    Run(f, view, gui::kIdMakeFoldersAndCopy);
    QCOMPARE(f.Questions().asked.size(), std::size_t{2});
    QCOMPARE(f.Questions().asked[1].text, std::string("基準フォルダが存在しません。"));
    QVERIFY(!fs::exists(comp));
    QCOMPARE(view->Results()->rowCount(), 0);
  }
};

QTEST_MAIN(ListRunsTest)
#include "list_runs_test.moc"
