// COptSortSet, page 5 (dialog 178 "リストビューの設定") of the environment settings: the display
// filter's radios, the sort rules of the result list, the size display and time stamps kept
// when a list is saved.
#pragma once

#include <QWidget>

#include "core/app/environment_sheet.h"

class QButtonGroup;
class QCheckBox;

namespace kovalt::gui {

class COptSortSet : public QWidget {
 public:
  explicit COptSortSet(QWidget* parent);

  // Shows the page's values.
  void Load(const EnvironmentSheetValues& values);
  // Puts the page's values into values.
  void Save(EnvironmentSheetValues& values) const;

 private:
  QCheckBox* reset_pos_ = nullptr;
  QCheckBox* view_pos_save_ = nullptr;
  QButtonGroup* file_name_ = nullptr;
  QButtonGroup* size_mode_ = nullptr;
  QCheckBox* sort_after_run_ = nullptr;
  QButtonGroup* sort_key_ = nullptr;
  QCheckBox* leave_date_ = nullptr;
};

}  // namespace kovalt::gui
