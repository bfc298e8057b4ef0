/*
 * Lays out the log settings dialog for one sync set and fills it from FillLogFileSet(set). On OK
 * the controls are gathered back into LogFileSetValues. ApplyLogFileSet writes them into the sync
 * set and returns the level, and that level is then stored in the settings and the ini file before
 * the dialog closes. Cancel stores nothing. The three radio pairs are built by one helper that
 * gives the first button value 0 and the second value 1.
 */
#include "gui/dialogs/log_file_set_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

CLogFileSet::CLogFileSet(SyncSet& set, GlobalSettings& settings, SettingsStores& stores,
                         QWidget* parent)
    : QDialog(parent), set_(set), settings_(settings), stores_(stores) {
  setObjectName(QStringLiteral("141"));
  setWindowTitle(QStringLiteral("ログファイルの設定"));
  setMinimumWidth(440);
  auto* layout = new QVBoxLayout(this);

  auto* name_grid = new QGridLayout;
  rule_ = new QComboBox(this);
  rule_->setObjectName(QStringLiteral("1025"));
  // The combo index is file_name_rule itself, so this order is the stored meaning; for example,
  // index 4 is "常に固定".
  for (const char* rule :
       {"年月日時分秒.txt", "年月日時分.txt", "年月日時.txt", "年月日.txt", "常に固定"}) {
    rule_->addItem(QString::fromUtf8(rule));
  }
  fixed_name_ = NewEdit(this, 1019);
  name_grid->addWidget(rule_, 0, 0, 1, 2);
  name_grid->addWidget(new QLabel(QStringLiteral("固定の場合のファイル名"), this), 1, 0);
  name_grid->addWidget(fixed_name_, 1, 1);
  name_grid->setColumnStretch(1, 1);
  layout->addLayout(name_grid);

  // The group is taken by reference to the pointer so the lambda assigns the member itself; the
  // first radio gets value 0 and the second gets value 1.
  auto add_pair = [this, layout](QButtonGroup*& group, int first_id, const char* first,
                                 int second_id, const char* second) {
    QGroupBox* box = NewGroup(this, "");
    auto* box_layout = new QVBoxLayout(box);
    group = new QButtonGroup(this);
    box_layout->addWidget(NewRadio(box, group, first_id, 0, first));
    box_layout->addWidget(NewRadio(box, group, second_id, 1, second));
    layout->addWidget(box);
  };
  add_pair(append_, 1036, "ログファイルの最後に追加する。", 1037,
           "最後に行った処理のみ残す（一度クリアされる）");
  add_pair(create_, 1039, "ログファイルを作成しない", 1040,
           "ログファイルを環境設定の指定フォルダに作成");
  add_pair(scope_, 1041, "処理が実行されたファイルについてのみ\nメッセージを残す", 1042,
           "比較を行ったすべてのファイルについて残す。");

  auto* level_row = new QGridLayout;
  level_ = NewEdit(this, 1020, 2);
  level_->setMaximumWidth(40);
  level_row->addWidget(new QLabel(QStringLiteral("ログレベル(0～3)"), this), 0, 0);
  level_row->addWidget(level_, 0, 1);
  level_row->setColumnStretch(2, 1);
  layout->addLayout(level_row);
  layout->addWidget(NewNote(this, kLogFileSetNote));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CLogFileSet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CLogFileSet::reject);

  const LogFileSetValues values = FillLogFileSet(set);
  rule_->setCurrentIndex(values.file_name_rule);
  fixed_name_->setText(QtText(values.fixed_log_name));
  CheckRadio(append_, values.append_mode);
  // create_log false checks button 0 ("作成しない") and true checks button 1.
  CheckRadio(create_, values.create_log ? 1 : 0);
  CheckRadio(scope_, values.message_scope);
  level_->setText(QtText(values.level_text));
}

void CLogFileSet::accept() {
  LogFileSetValues values;
  values.file_name_rule = rule_->currentIndex();
  values.fixed_log_name = Utf8(fixed_name_->text());
  values.append_mode = CheckedRadio(append_, 0);
  // Only button 1 reads as making a log; any other result means no log.
  values.create_log = CheckedRadio(create_, 0) == 1;
  values.message_scope = CheckedRadio(scope_, 0);
  values.level_text = Utf8(level_->text());
  // The sync set is written first; the level it returns is what goes to the ini file.
  const char level = ApplyLogFileSet(values, set_);
  ProfileFile ini = stores_.Ini();
  // A fresh ProfileFile is taken from the stores on each OK.
  StoreLogLevel(level, settings_, ini);  // a kovalt.ini that cannot be written is not reported
  // No field is checked here, so OK always closes once the values are stored.
  QDialog::accept();
}

}  // namespace kovalt::gui
