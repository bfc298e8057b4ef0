// CDifferSet, the first page (dialog 143) of the comparison settings: the method for local
// folders and shares, and whether the sync set keeps it (check 1061).
#pragma once

#include <QWidget>

#include "core/app/compare_sheet.h"

class QCheckBox;

namespace kovalt::gui {

class CompareMethodBox;

class CDifferSet : public QWidget {
 public:
  // can_embed is false when no settings window is open: check 1061 is then disabled.
  CDifferSet(bool can_embed, QWidget* parent);

  // Shows the page's values.
  void Load(const CompareSheetValues& values);
  // Puts the page's values into values.
  void Save(CompareSheetValues& values) const;

 private:
  CompareMethodBox* method_ = nullptr;
  QCheckBox* embedded_ = nullptr;
};

}  // namespace kovalt::gui
