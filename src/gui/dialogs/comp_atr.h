// CCompAtr, page 2 (dialog 140 "圧縮バックアップの設定") of the backup settings: how backups
// are added, the archive format, and whether the run's log goes into the archive.
#pragma once

#include <QWidget>

#include "core/archive/backup_sheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace kovalt::gui {

class CCompAtr : public QWidget {
 public:
  explicit CCompAtr(QWidget* parent);

  // Shows the page's values; a stored method without a radio (the invalid -1) shows none.
  void Load(const BackupSheetValues& values);
  // Puts the page's values into values.
  void Save(BackupSheetValues& values) const;

 private:
  QButtonGroup* method_ = nullptr;
  QComboBox* format_ = nullptr;
  QCheckBox* log_to_archive_ = nullptr;
};

}  // namespace kovalt::gui
