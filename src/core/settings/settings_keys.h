// The table of every global settings key: its store, section, name, member and the moment it
// is loaded. Loading, storing and the round-trip tests all walk this one table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/settings/global_settings.h"

namespace kovalt {

enum class SettingsStore { kUser, kIni };

// When a key is read from its store.
enum class LoadPoint {
  kAppInit,     // when the application initialises
  kDataFiles,   // when the data files are prepared
  kFrame,       // when the main frame object is constructed
  kWindow,      // when the main window is created
  kRunStart,    // when a run starts
  kExport,      // by each CSV export
};

struct IntKey {
  SettingsStore store;
  std::string_view section;
  std::string_view key;
  LoadPoint load;
  int GlobalSettings::*member;
};

struct TextKey {
  SettingsStore store;
  std::string_view section;
  std::string_view key;
  LoadPoint load;
  std::string GlobalSettings::*member;
};

// Returns every integer key (the window placement keys and MEDIA_SIZE are handled apart).
std::span<const IntKey> IntKeys();

// Returns every text key (MEDIA_SIZE included: its text is kept as typed).
std::span<const TextKey> TextKeys();

// Returns the entry for section/key, or nullptr when the key is not in the table.
const IntKey* FindIntKey(std::string_view section, std::string_view key);
const TextKey* FindTextKey(std::string_view section, std::string_view key);

}  // namespace kovalt
