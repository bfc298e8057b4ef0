#include "core/log/log_settings.h"

#include "core/syncset/sync_set.h"

namespace kovalt {
namespace {

constexpr std::string_view kDefaults = kDefaultLogSettings;

}  // namespace

char LogSettingAt(std::string_view settings, LogSettingPos pos) {
  const auto i = static_cast<std::size_t>(pos);
  return i < settings.size() ? settings[i] : kDefaults[i];
}

void SetLogSetting(std::string& settings, LogSettingPos pos, char value) {
  if (settings.size() < kLogSettingsLength) {
    settings.append(kDefaults.substr(settings.size()));
  }
  settings[static_cast<std::size_t>(pos)] = value;
}

int LogLevel(std::string_view settings) {
  const char c = LogSettingAt(settings, LogSettingPos::kLogLevel);
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

char LogLevelCharFromSetting(int loglevel) {
  return loglevel >= 0 && loglevel <= 9 ? static_cast<char>('0' + loglevel) : '0';
}

}  // namespace kovalt
