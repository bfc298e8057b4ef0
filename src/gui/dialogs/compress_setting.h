// CCompressSetting, page 1 (dialog 138 "圧縮ファイル場所の設定") of the backup settings: where
// the backup archive is made and what it is called.
#pragma once

#include <QString>
#include <QWidget>

#include "core/archive/backup_sheet.h"

class QButtonGroup;
class QLineEdit;

namespace kovalt::gui {

class CCompressSetting : public QWidget {
 public:
  explicit CCompressSetting(QWidget* parent);

  // Shows the page's values.
  void Load(const BackupSheetValues& values);
  // Puts the page's values into values.
  void Save(BackupSheetValues& values) const;

  // Takes a folder chosen with button 1093: it becomes the fixed folder, ending with a
  // separator, and the location switches to the fixed folder.
  void TakeChosenFolder(const QString& folder);

 private:
  void Browse();

  QButtonGroup* location_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QButtonGroup* name_mode_ = nullptr;
  QLineEdit* name_ = nullptr;
};

}  // namespace kovalt::gui
