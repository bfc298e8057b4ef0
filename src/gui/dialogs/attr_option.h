// CAttrOption, page 2 (dialog 176 "属性操作の詳細設定") of the environment settings: how a copy
// treats read-only destinations while attribute operation is on.
#pragma once

#include <QWidget>

#include "core/app/environment_sheet.h"

class QButtonGroup;

namespace kovalt::gui {

class CAttrOption : public QWidget {
 public:
  explicit CAttrOption(QWidget* parent);

  // Shows the page's values.
  void Load(const EnvironmentSheetValues& values);
  // Puts the page's values into values.
  void Save(EnvironmentSheetValues& values) const;

 private:
  QButtonGroup* attribute_ = nullptr;  // radios 1036, 1037, 1039: ATTRIBUTE 0, 1, 2
};

}  // namespace kovalt::gui
