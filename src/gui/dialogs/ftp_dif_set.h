// CFtpDifSet, the second page (dialog 147) of the comparison settings: the method for FTP
// folders and the two name options of FTP sites.
#pragma once

#include <QWidget>

#include "core/app/compare_sheet.h"

class QCheckBox;

namespace kovalt::gui {

class CompareMethodBox;

class CFtpDifSet : public QWidget {
 public:
  explicit CFtpDifSet(QWidget* parent);

  // Shows the page's values.
  void Load(const CompareSheetValues& values);
  // Puts the page's values into values.
  void Save(CompareSheetValues& values) const;

 private:
  CompareMethodBox* method_ = nullptr;
  QCheckBox* case_sensitive_ = nullptr;
  QCheckBox* lower_case_ = nullptr;
};

}  // namespace kovalt::gui
