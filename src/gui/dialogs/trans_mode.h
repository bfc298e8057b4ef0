// CTransMode, page 3 (dialog 168 "FTP接続の基本設定") of the environment settings: the ASCII
// extension list and the all-binary flag, the FTP client, its log files, passive mode and
// download resume.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "core/app/environment_sheet.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;

namespace kovalt::gui {

class CTransMode : public QWidget {
 public:
  explicit CTransMode(QWidget* parent);

  // Shows the page's values.
  void Load(const EnvironmentSheetValues& values);
  // Puts the page's values into values: ASCII_EXT as the list joined by ",".
  void Save(EnvironmentSheetValues& values) const;

  // The ASCII extension list as shown.
  const std::vector<std::string>& Extensions() const { return extensions_; }

 private:
  void AddExtension();
  void RemoveSelected();
  void RestoreDefaults();
  void ShowList();

  std::vector<std::string> extensions_;
  QCheckBox* all_binary_ = nullptr;
  QLineEdit* input_ = nullptr;
  QListWidget* list_ = nullptr;
  QButtonGroup* ftp_mode_ = nullptr;
  QCheckBox* error_log_ = nullptr;
  QCheckBox* passive_ = nullptr;
  QCheckBox* curl_log_ = nullptr;
  QButtonGroup* resume_ = nullptr;
};

}  // namespace kovalt::gui
