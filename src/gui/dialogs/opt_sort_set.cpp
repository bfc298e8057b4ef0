/*
 * Builds an environment page with two checkboxes for the filter radio position, radio groups for
 * the name-column sort and the size display, a sort-after-run checkbox with its sort-key radios,
 * and a time-stamp checkbox. Load and Save copy the same seven fields of EnvironmentSheetValues.
 * The key radios are enabled only while sort after run is checked. They are kept in step both by
 * the toggled connection and directly in Load.
 */
#include "gui/dialogs/opt_sort_set.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/dialogs/controls.h"

namespace kovalt::gui {

COptSortSet::COptSortSet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("178"));
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(NewNote(this, "表示絞り込みのラジオボタン位置"));
  reset_pos_ = NewCheck(this, 1073, "処理の終了後ラジオボタン位置をリセットする");
  view_pos_save_ = NewCheck(this, 1072, "記録時に表示絞り込み位置を保存する");
  layout->addWidget(reset_pos_);
  layout->addWidget(view_pos_save_);

  layout->addWidget(NewNote(this, "カラムを押下して並べ替えた時のルールです"));
  auto* groups = new QHBoxLayout;
  QGroupBox* name_column = NewGroup(this, "ファイル名のカラム");
  auto* name_layout = new QVBoxLayout(name_column);
  file_name_ = new QButtonGroup(this);
  // The second number is the stored value: FILE_NAME 0 sorts by full path and 1 by file name only.
  name_layout->addWidget(NewRadio(name_column, file_name_, 1036, 0, "フルパスでソートする。"));
  name_layout->addWidget(
      NewRadio(name_column, file_name_, 1037, 1, "ファイル名のみでソートする。"));
  groups->addWidget(name_column);
  QGroupBox* size_display = NewGroup(this, "ファイルサイズ表示");
  auto* size_layout = new QVBoxLayout(size_display);
  size_mode_ = new QButtonGroup(this);
  // SIZE_MODE takes 0, 1 or 2 in the order of these three radios.
  size_layout->addWidget(NewRadio(size_display, size_mode_, 1040, 0, "数字のみ(bytes)"));
  size_layout->addWidget(NewRadio(size_display, size_mode_, 1041, 1, "9,999.99KB"));
  size_layout->addWidget(NewRadio(size_display, size_mode_, 1042, 2, "KB(bytes)"));
  groups->addWidget(size_display);
  layout->addLayout(groups);

  sort_after_run_ = NewCheck(this, 1074, "処理の終了後ソートして表示する");
  layout->addWidget(sort_after_run_);
  auto* sort_keys = new QHBoxLayout;
  sort_key_ = new QButtonGroup(this);
  // The indent places the key radios under the checkbox they depend on.
  sort_keys->addSpacing(20);
  sort_keys->addWidget(NewRadio(this, sort_key_, 1039, 0, "ファイル名"));
  sort_keys->addWidget(NewRadio(this, sort_key_, 1048, 1, "基準フォルダタイムスタンプ"));
  sort_keys->addStretch(1);
  layout->addLayout(sort_keys);
  // The sort key means something only while sorting after a run is on.
  connect(sort_after_run_, &QCheckBox::toggled, this, [this](bool on) {
    for (QAbstractButton* radio : sort_key_->buttons()) radio->setEnabled(on);
  });

  leave_date_ = NewCheck(this, 1069, "リストデータ保存時にファイルのタイムスタンプを残す");
  layout->addWidget(leave_date_);
  layout->addStretch(1);
}

void COptSortSet::Load(const EnvironmentSheetValues& v) {
  reset_pos_->setChecked(v.RESETPOS);
  view_pos_save_->setChecked(v.VIEWPOSSAVE);
  CheckRadio(file_name_, v.FILE_NAME);
  CheckRadio(size_mode_, v.SIZE_MODE);
  sort_after_run_->setChecked(v.sort_after_run);
  // setChecked emits toggled only when the state changes; loading false into an unchecked box
  // fires no signal, so without this line the radios would stay enabled.
  for (QAbstractButton* radio : sort_key_->buttons()) radio->setEnabled(v.sort_after_run);
  // The key is checked even while its radios are disabled, so the stored choice still shows.
  CheckRadio(sort_key_, v.sort_key);
  leave_date_->setChecked(v.bLeaveDate);
}

void COptSortSet::Save(EnvironmentSheetValues& v) const {
  v.RESETPOS = reset_pos_->isChecked();
  v.VIEWPOSSAVE = view_pos_save_->isChecked();
  // FILE_NAME and SIZE_MODE pass their loaded value as the second argument, while sort_key passes
  // 0.
  v.FILE_NAME = CheckedRadio(file_name_, v.FILE_NAME);
  v.SIZE_MODE = CheckedRadio(size_mode_, v.SIZE_MODE);
  v.sort_after_run = sort_after_run_->isChecked();
  // The sort key is saved even when sorting after a run is off.
  v.sort_key = CheckedRadio(sort_key_, 0);
  v.bLeaveDate = leave_date_->isChecked();
}

}  // namespace kovalt::gui
