/*
 * Builds the first environment-settings page from check boxes, a group of command-line options, a
 * child-window group with width and height fields, and a data-subfolder field with explanatory
 * notes. Load copies an EnvironmentSheetValues into the controls and Save copies them back field
 * for field. The two are exact mirrors, so a Load followed by Save leaves untouched values as they
 * were. The page keeps no state besides the widgets; the caller owns the values and decides when
 * to load and save.
 */
#include "gui/dialogs/system_set.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

CSystemSet::CSystemSet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("167"));
  auto* layout = new QVBoxLayout(this);
  no_confirm_ = NewCheck(this, 1065, "同期処理前の確認ダイアログは出さない");
  subfolder_delete_check_ = NewCheck(this, 1073, "サブフォルダ削除前に確認ダイアログを出す");
  new_include_size_ = NewCheck(this, 1091, "新規ウインドウのリストビューはサイズ項目を含む");
  recent_use_ = NewCheck(this, 1071, "起動時に前回使用したドキュメントを開く");
  check_extsets_ = NewCheck(this, 1064, "起動時にextsets_unicd.txtファイルをチェックする");
  // The five general options are stacked in the order they were created.
  for (QCheckBox* check :
       {no_confirm_, subfolder_delete_check_, new_include_size_, recent_use_, check_extsets_}) {
    layout->addWidget(check);
  }

  QGroupBox* command_line = NewGroup(this, "コマンドライン実行");
  auto* command_line_layout = new QVBoxLayout(command_line);
  param_auto_exit_ = NewCheck(command_line, 1070, "パラメータで一括実行後は終了する");
  command_line_layout->addWidget(param_auto_exit_);
  layout->addWidget(command_line);

  QGroupBox* child = NewGroup(this, "MDI子ウインドウ");
  auto* child_layout = new QGridLayout(child);
  child_no_max_ = NewCheck(child, 1066, "MDI子ウインドウを開く時に最大化しない");
  // The no-maximize option spans all four grid columns above the width and height pairs.
  child_layout->addWidget(child_no_max_, 0, 0, 1, 4);
  wide_ = NewEdit(child, 1068, 8);
  height_ = NewEdit(child, 1067, 8);
  child_layout->addWidget(new QLabel(QStringLiteral("幅"), child), 1, 0);
  child_layout->addWidget(wide_, 1, 1);
  child_layout->addWidget(new QLabel(QStringLiteral("高さ"), child), 1, 2);
  child_layout->addWidget(height_, 1, 3);
  layout->addWidget(child);

  // The data-location option and the subfolder name are kept separate, so the name is stored even
  // when the option is off.
  unipathmode_ = NewCheck(this, 1069, "マイ ドキュメントに設定ファイルを置く");
  layout->addWidget(unipathmode_);
  auto* sub_row = new QHBoxLayout;
  path_sub_ = NewEdit(this, 1072);
  sub_row->addWidget(new QLabel(QStringLiteral("サブフォルダ名"), this));
  sub_row->addWidget(path_sub_, 1);
  layout->addLayout(sub_row);
  layout->addWidget(NewNote(this, "マイドキュメントの下のサブフォルダ(空白可)"));
  layout->addWidget(NewNote(this, "(絶対パス(FULL PATH)を入力しないでください）"));
  layout->addStretch(1);
}

void CSystemSet::Load(const EnvironmentSheetValues& v) {
  no_confirm_->setChecked(v.bNoConfirm);
  subfolder_delete_check_->setChecked(v.bSubfolderDelchk);
  new_include_size_->setChecked(v.bNewIncludeSize);
  recent_use_->setChecked(v.bRecentUse);
  check_extsets_->setChecked(v.check_extsets_at_start);
  param_auto_exit_->setChecked(v.bParamAutoExit);
  child_no_max_->setChecked(v.bChildNoMax);
  // Width and height travel as text in both directions and are not checked here, so whatever is
  // typed is saved as it stands.
  wide_->setText(QtText(v.iWide));
  height_->setText(QtText(v.iHeight));
  unipathmode_->setChecked(v.unipathmode);
  path_sub_->setText(QtText(v.pathSub));
}

// Every control is written, so each listed field of values is overwritten regardless of its
// previous content.
void CSystemSet::Save(EnvironmentSheetValues& v) const {
  v.bNoConfirm = no_confirm_->isChecked();
  v.bSubfolderDelchk = subfolder_delete_check_->isChecked();
  v.bNewIncludeSize = new_include_size_->isChecked();
  v.bRecentUse = recent_use_->isChecked();
  v.check_extsets_at_start = check_extsets_->isChecked();
  v.bParamAutoExit = param_auto_exit_->isChecked();
  v.bChildNoMax = child_no_max_->isChecked();
  v.iWide = Utf8(wide_->text());
  v.iHeight = Utf8(height_->text());
  v.unipathmode = unipathmode_->isChecked();
  v.pathSub = Utf8(path_sub_->text());
}

}  // namespace kovalt::gui
