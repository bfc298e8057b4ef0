// The two stores of the global settings and the loading and storing of GlobalSettings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/settings/data_folder.h"
#include "core/settings/global_settings.h"
#include "core/settings/settings_keys.h"
#include "platform/store/profile_file.h"

namespace kovalt {

class SettingsStores {
 public:
  // The per-user store at $XDG_CONFIG_HOME/Harbrook/Kovalt.conf.
  SettingsStores();
  // A per-user store at the given path (tests, portable installs).
  explicit SettingsStores(std::filesystem::path user_store_path);

  ProfileFile& User() { return user_; }
  const ProfileFile& User() const { return user_; }

  // Returns the data folder as the per-user store defines it now.
  DataPaths Data() const { return ComputeDataPaths(user_); }

  // Returns kovalt.ini of the current data folder.
  ProfileFile Ini() const { return ProfileFile(Data().KovaltIni()); }

  // Returns the store that holds keys of the given kind.
  ProfileFile StoreFor(SettingsStore store) const;

 private:
  ProfileFile user_;
};

// Returns the default per-user store path.
std::filesystem::path DefaultUserStorePath();

// Reads the keys loaded at the given moment into settings. Missing keys keep the defaults.
void LoadSettings(GlobalSettings& settings, const SettingsStores& stores, LoadPoint point);

// Reads every key, in the order the program does at start-up (window placement included,
// with the given screen size for its defaults).
void LoadAllSettings(GlobalSettings& settings, const SettingsStores& stores, int screen_width,
                     int screen_height);

// Reads the main window's placement; missing values get 10, 20, screen width - 30 and
// screen height / 4 * 3.
void LoadWindowPlacement(GlobalSettings& settings, const ProfileFile& user_store,
                         int screen_width, int screen_height);

// Writes the main window's placement (when the main window is destroyed).
void StoreWindowPlacement(const GlobalSettings& settings, ProfileFile& user_store);

// Writes the held value of one key of the table to its store. Returns false when the key is
// not in the table or the store cannot be written.
bool StoreSetting(const GlobalSettings& settings, SettingsStores& stores,
                  std::string_view section, std::string_view key);

// Returns the number at the start of text (0 when there is none), with or without its
// fractional part; the decimal point is always '.'.
double LeadingNumber(std::string_view text, bool integer_part_only);

// Returns the cabinet size limit in bytes for a MEDIA_SIZE text: the leading number x 1024,
// truncated; with integer_part_only only the integer part counts (what start-up reads).
std::int64_t MediaSizeBytes(std::string_view text, bool integer_part_only);

}  // namespace kovalt
