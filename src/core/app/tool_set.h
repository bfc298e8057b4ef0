// The model behind the launch-tool settings ("起動ツールの設定", CToolSet): the three tools a
// result row can be opened with, the FTP tool of the folder list, and which tool a double
// click starts.
#pragma once

#include <string>

#include "core/settings/global_settings.h"
#include "core/settings/settings_stores.h"

namespace kovalt {

struct ToolSetValues {
  std::string kickAppName;   // edit 1019
  std::string kickAppName2;  // edit 1021
  std::string kickAppName3;  // edit 1023
  std::string kickOtherFtp;  // edit 1025
  int doubleclickevnt = 0;   // radio 1036, 1037, 1039: tool 1, 2 or 3

  bool operator==(const ToolSetValues&) const = default;
};

// Returns the values the dialog opens with.
ToolSetValues FillToolSet(const GlobalSettings& settings);

// Carries out OK: tool 1 is always stored; tools 2, 3 and the FTP tool only when their text is
// not empty (emptying an edit keeps the stored tool); then the double-click choice.
void ApplyToolSet(const ToolSetValues& values, GlobalSettings& settings, SettingsStores& stores);

}  // namespace kovalt
