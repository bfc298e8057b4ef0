// What every command reads first: the user's global settings from their usual stores (the
// per-user store under $XDG_CONFIG_HOME and kovalt.ini in the data folder).
#pragma once

#include "core/settings/data_folder.h"
#include "core/settings/global_settings.h"
#include "core/settings/settings_stores.h"

namespace kovalt::cli {

struct CliEnvironment {
  SettingsStores stores;
  GlobalSettings settings;
  DataPaths data;
};

// Returns the environment with every global setting loaded; missing stores give the defaults.
CliEnvironment LoadEnvironment();

}  // namespace kovalt::cli
