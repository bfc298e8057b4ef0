// CLogFileSet, the log settings of one sync set (command 32794, dialog 141
// "ログファイルの設定"): the log file's name rule and fixed name, append mode, whether a log is
// made, which pairs get a line and the log level.
#pragma once

#include <QDialog>

#include "core/log/log_file_set.h"
#include "core/settings/settings_stores.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace kovalt::gui {

class CLogFileSet : public QDialog {
 public:
  // OK stores into set and writes LOGLEVEL to kovalt.ini; the caller then refreshes the
  // form's controls (the backup summary shows the create log value).
  CLogFileSet(SyncSet& set, GlobalSettings& settings, SettingsStores& stores, QWidget* parent);

  void accept() override;

 private:
  SyncSet& set_;
  GlobalSettings& settings_;
  SettingsStores& stores_;
  QComboBox* rule_ = nullptr;
  QLineEdit* fixed_name_ = nullptr;
  QButtonGroup* append_ = nullptr;
  QButtonGroup* create_ = nullptr;
  QButtonGroup* scope_ = nullptr;
  QLineEdit* level_ = nullptr;
};

}  // namespace kovalt::gui
