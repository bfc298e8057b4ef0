/*
 * Builds the backup-method page from three controls, and Load and Save move their three fields of
 * BackupSheetValues. An exclusive radio group holds backup_method with ids 0 and 1. A drop-down's
 * index is archive_format, with 0 for zip and 1 for lzh. Check 1039 holds log_to_archive.
 */
#include "gui/dialogs/comp_atr.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/dialogs/controls.h"

namespace kovalt::gui {

CCompAtr::CCompAtr(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("140"));
  auto* layout = new QVBoxLayout(this);
  QGroupBox* method = NewGroup(this, "バックアップファイル生成方法");
  auto* grid = new QGridLayout(method);
  method_ = new QButtonGroup(this);
  // Radios sit in column 0 with their notes beside them in column 1, which takes the spare width.
  grid->addWidget(NewRadio(method, method_, 1036, 0, "デフォルトの方法"), 0, 0);
  grid->addWidget(NewNote(method,
                          "すでに圧縮ファイル中にバックアップファイル名が存在したときは"
                          "入れ換える。"),
                  0, 1);
  grid->addWidget(
      NewRadio(method, method_, 1037, 1, "バックアップの日付グループでまとめてから追加する"), 1, 0);
  grid->addWidget(NewNote(method, "同期実行を行った日付でまとめる。過去のバックアップは残される。"),
                  1, 1);
  grid->setColumnStretch(1, 1);
  layout->addWidget(method);

  auto* format_row = new QHBoxLayout;
  format_ = new QComboBox(this);
  format_->setObjectName(QStringLiteral("1025"));
  format_->addItem(QStringLiteral("zip"));
  format_->addItem(QStringLiteral("lzh"));
  format_row->addWidget(new QLabel(QStringLiteral("圧縮形式"), this));
  format_row->addWidget(format_);
  format_row->addStretch(1);
  layout->addLayout(format_row);

  log_to_archive_ = NewCheck(this, 1039, "処理結果ログを圧縮ファイルに追加する。");
  layout->addWidget(log_to_archive_);
  layout->addWidget(NewNote(this, "ログファイルの設定でログを生成するを選択してください"));
  layout->addStretch(1);
}

void CCompAtr::Load(const BackupSheetValues& v) {
  CheckRadio(method_, v.backup_method);
  // Any format other than 1 shows zip; for example a stored 5 loads as index 0, and Save then
  // writes 0.
  format_->setCurrentIndex(v.archive_format == 1 ? 1 : 0);
  log_to_archive_->setChecked(v.log_to_archive);
}

void CCompAtr::Save(BackupSheetValues& v) const {
  // With no radio checked, as after loading -1, the method passed in is kept.
  v.backup_method = CheckedRadio(method_, v.backup_method);
  v.archive_format = format_->currentIndex();
  v.log_to_archive = log_to_archive_->isChecked();
}

}  // namespace kovalt::gui
