// The extension set editor over the program's own state: "記録" replaces the application's
// list that every open view's drop-down offers, and the views refill from it.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "gui/dialogs/extension_set_editor.h"
#include "gui/filter_panel.h"
#include "gui/kovalt_view.h"
#include "gui_fixture.h"

using kovalt::test::GuiFixture;
namespace gui = kovalt::gui;

namespace {

QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

}  // namespace

class ExtensionSetViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void recordRefillsEveryViewsDropDown() {
    GuiFixture f;
    gui::CKovaltView* first = f.Frame().NewDocument();
    gui::CKovaltView* second = f.Frame().NewDocument();
    QCOMPARE(first->Filter()->SetCombo()->count(), 5);  // the placeholder and the built-in sets

    gui::AppContext& app = f.App();
    gui::ExtensionSetEditor editor(app.extension_sets, app.Data().ExtSetsFile(), &first->Set(),
                                   first->Filter()->ShownKind(), *app.questioner, &f.Frame());
    // What the main frame does after "記録".
    QObject::connect(&editor, &gui::ExtensionSetEditor::Recorded, [&] {
      for (gui::CKovaltView* view : f.Frame().Views()) view->Filter()->RefillSets();
    });
    second->Filter()->SetCombo()->setCurrentIndex(2);
    editor.show();
    editor.findChild<QLineEdit*>(QStringLiteral("1019"))->setText(QStringLiteral("md,txt"));
    editor.findChild<QPushButton*>(QStringLiteral("1072"))->click();
    editor.findChild<QPushButton*>(QStringLiteral("1"))->click();

    QCOMPARE(app.extension_sets.size(), std::size_t{1});
    const QStringList expected = {QStringLiteral("拡張子を入力してEnter"),
                                  QString::fromUtf8(gui::kNewSetName)};
    for (gui::CKovaltView* view : {first, second}) {
      QCOMPARE(Items(view->Filter()->SetCombo()), expected);
      QCOMPARE(view->Filter()->SetCombo()->currentIndex(), 0);
    }
  }
};

QTEST_MAIN(ExtensionSetViewsTest)
#include "extension_set_views_test.moc"
