// CToolSet, the launch-tool settings (command 32783, dialog 130 "起動ツールの設定"): the three
// tools a result row opens, the FTP tool and the double click's tool.
#pragma once

#include <QDialog>
#include <array>

#include "core/app/tool_set.h"

class QButtonGroup;
class QLineEdit;

namespace kovalt::gui {

class CToolSet : public QDialog {
 public:
  CToolSet(GlobalSettings& settings, SettingsStores& stores, QWidget* parent);

  // Stores the tools through the core's ApplyToolSet.
  void accept() override;

 private:
  void Browse(QLineEdit* edit);

  GlobalSettings& settings_;
  SettingsStores& stores_;
  std::array<QLineEdit*, 4> edits_{};  // 1019, 1021, 1023, 1025
  QButtonGroup* double_click_ = nullptr;
};

}  // namespace kovalt::gui
