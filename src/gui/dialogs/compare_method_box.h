// The controls both pages of the comparison settings share: the method radios 1036 to 1039,
// the size exception check 1045 and its limit drop-down 1046.
#pragma once

#include <QWidget>
#include <span>
#include <string_view>

#include "core/app/compare_sheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace kovalt::gui {

class CompareMethodBox : public QWidget {
 public:
  CompareMethodBox(std::string_view exception_text, std::span<const std::string_view> limits,
                   QWidget* parent);

  // Shows a group; a method or limit outside the lists shows no choice.
  void Load(const CompareGroupValues& values);
  // Returns the group shown; a control without a choice keeps the value loaded.
  CompareGroupValues Values() const;

 private:
  CompareGroupValues loaded_;
  QButtonGroup* method_ = nullptr;
  QCheckBox* exception_ = nullptr;
  QComboBox* limit_ = nullptr;
};

}  // namespace kovalt::gui
