// CSystemSet, page 1 (dialog 167 "環境設定") of the environment settings: confirmations, start-up,
// child windows and the data folder below the documents folder.
#pragma once

#include <QWidget>

#include "core/app/environment_sheet.h"

class QCheckBox;
class QLineEdit;

namespace kovalt::gui {

class CSystemSet : public QWidget {
 public:
  explicit CSystemSet(QWidget* parent);

  // Shows the page's values.
  void Load(const EnvironmentSheetValues& values);
  // Puts the page's values into values.
  void Save(EnvironmentSheetValues& values) const;

 private:
  QCheckBox* no_confirm_ = nullptr;
  QCheckBox* subfolder_delete_check_ = nullptr;
  QCheckBox* new_include_size_ = nullptr;
  QCheckBox* recent_use_ = nullptr;
  QCheckBox* check_extsets_ = nullptr;
  QCheckBox* param_auto_exit_ = nullptr;
  QCheckBox* child_no_max_ = nullptr;
  QLineEdit* wide_ = nullptr;
  QLineEdit* height_ = nullptr;
  QCheckBox* unipathmode_ = nullptr;
  QLineEdit* path_sub_ = nullptr;
};

}  // namespace kovalt::gui
