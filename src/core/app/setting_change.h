// Changing one global setting from its typed text, as the settings dialogs change it: the value
// is checked against its rule, taken into the held settings and written to its store (an
// atomic replacement of the file); a value that is refused changes nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/app/setting_rules.h"
#include "core/settings/global_settings.h"
#include "core/settings/question.h"
#include "core/settings/settings_stores.h"

namespace kovalt {

// Returns the rule of a setting named "KEY" or "SECTION/KEY" (without regard to case, as the
// stores match names), or nullptr when there is none.
const SettingRule* FindSettingByName(std::string_view name);

// Returns the held value of the setting as text.
std::string SettingText(const SettingRule& rule, const GlobalSettings& settings);

// Returns the value a fresh user has, as text.
std::string DefaultSettingText(const SettingRule& rule);

// Returns the file that stores the setting.
std::filesystem::path SettingFile(const SettingRule& rule, const SettingsStores& stores);

// Checks text, and when it is allowed takes it into settings and writes it to its store.
// A change of unipathmode or pathSub that moves the data folder asks questioner whether the
// settings files go along (question 57682) and copies them as the environment settings do. Returns the reason the value was refused or could not be written,
// empty when it was stored.
std::string ChangeSetting(const SettingRule& rule, std::string_view text,
                          GlobalSettings& settings, SettingsStores& stores,
                          Questioner& questioner);

}  // namespace kovalt
