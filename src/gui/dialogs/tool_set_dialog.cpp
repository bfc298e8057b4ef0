/*
 * A modal dialog for the launch tools: three row tools, the FTP tool and which row tool a double
 * click starts. The constructor builds four label, edit and browse rows from one table, then fills
 * them from FillToolSet. accept collects the edits and the radio choice into ToolSetValues and
 * hands them to ApplyToolSet together with the settings and stores. Only after that does it close
 * the dialog, so Cancel leaves the settings untouched.
 */
#include "gui/dialogs/tool_set_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

CToolSet::CToolSet(GlobalSettings& settings, SettingsStores& stores, QWidget* parent)
    : QDialog(parent), settings_(settings), stores_(stores) {
  setObjectName(QStringLiteral("130"));
  setWindowTitle(QStringLiteral("起動ツールの設定"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // The table's order fixes edits_'s order: indices 0 to 2 are the row tools and index 3 is the
  // FTP tool, which accept and the fill loop rely on.
  const struct {
    int edit;
    int button;
    const char* label;
  } tools[] = {
      {1019, 1020, "登録ツール１"},
      {1021, 1022, "登録ツール２"},
      {1023, 1024, "登録ツール３"},
      {1025, 1026, "FTPツール"},
  };
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    const int row = static_cast<int>(i);
    edits_[i] = NewEdit(this, tools[i].edit);
    edits_[i]->setMinimumWidth(360);
    QPushButton* browse = NewButton(this, tools[i].button, "参照");
    grid->addWidget(new QLabel(QString::fromUtf8(tools[i].label), this), row, 0);
    grid->addWidget(edits_[i], row, 1);
    grid->addWidget(browse, row, 2);
    QLineEdit* edit = edits_[i];
    // Each browse button is bound to its own edit, so one Browse serves all four rows.
    connect(browse, &QPushButton::clicked, this, [this, edit] { Browse(edit); });
  }
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  layout->addWidget(NewNote(this,
                            "オプションは「 -」または「 /」の後に続けて指定します。"
                            "対象ファイルは最後に別々の引数として渡されます。"));

  QGroupBox* double_click = NewGroup(this, "ダブルクリックで起動するツール");
  auto* radios = new QHBoxLayout(double_click);
  double_click_ = new QButtonGroup(this);
  // The radio ids 0, 1 and 2 equal kRowTool1 to kRowTool3. A double click can therefore pick a
  // tool here but never kRowAssociated.
  radios->addWidget(NewRadio(double_click, double_click_, 1036, 0, "登録ツール１"));
  radios->addWidget(NewRadio(double_click, double_click_, 1037, 1, "登録ツール２"));
  radios->addWidget(NewRadio(double_click, double_click_, 1039, 2, "登録ツール３"));
  radios->addStretch(1);
  layout->addWidget(double_click);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CToolSet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CToolSet::reject);

  // The edits are filled only after all widgets exist. The texts[] order must match edits_'s.
  const ToolSetValues values = FillToolSet(settings);
  const std::string* texts[] = {&values.kickAppName, &values.kickAppName2, &values.kickAppName3,
                                &values.kickOtherFtp};
  for (std::size_t i = 0; i < edits_.size(); ++i) edits_[i]->setText(QtText(*texts[i]));
  CheckRadio(double_click_, values.doubleclickevnt);
}

void CToolSet::accept() {
  ToolSetValues values;
  values.kickAppName = Utf8(edits_[0]->text());
  values.kickAppName2 = Utf8(edits_[1]->text());
  values.kickAppName3 = Utf8(edits_[2]->text());
  values.kickOtherFtp = Utf8(edits_[3]->text());
  // The current double-click setting is passed along with the radio group.
  values.doubleclickevnt = CheckedRadio(double_click_, settings_.doubleclickevnt);
  ApplyToolSet(values, settings_, stores_);
  QDialog::accept();
}

void CToolSet::Browse(QLineEdit* edit) {
  // A cancelled file dialog returns an empty path, which leaves the edit as it was.
  const QString path = QFileDialog::getOpenFileName(this, QString(), QDir::currentPath());
  if (!path.isEmpty()) edit->setText(path);
}

}  // namespace kovalt::gui
