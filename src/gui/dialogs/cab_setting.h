// CCabSetting, page 4 (dialog 177 "CABINET設定") of the environment settings: the largest
// cabinet file and the number of saved copies of an archive target.
#pragma once

#include <QString>
#include <QWidget>

#include "core/app/environment_sheet.h"

class QLineEdit;

namespace kovalt::gui {

class CCabSetting : public QWidget {
 public:
  explicit CCabSetting(QWidget* parent);

  // Shows the page's values.
  void Load(const EnvironmentSheetValues& values);
  // Puts the page's values into values; a saved-copy count that is not a number keeps the
  // value the page opened with.
  void Save(EnvironmentSheetValues& values) const;

  // The cabinet size as typed (edit 1019).
  QString MediaSizeText() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* media_size_ = nullptr;
  QLineEdit* max_escf_ = nullptr;
};

}  // namespace kovalt::gui
