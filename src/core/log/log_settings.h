// The log settings string of a sync set: five digit characters choosing the log file's name
// rule, its append mode, whether a log file is made (and added to the backup archive), which
// pairs get a line, and how much of the processing conditions is logged.
#pragma once

#include <string>
#include <string_view>

namespace kovalt {

enum class LogSettingPos {
  kFileNameRule = 0,  // '0'..'3' date and time patterns, '4' the fixed name
  kAppendMode = 1,    // '0' append to the file, '1' keep only the last run
  kCreateLog = 2,     // '1' make a log file and add it to the backup archive
  kMessageScope = 3,  // '0' only files acted upon, '1' every compared file
  kLogLevel = 4,      // '0'..'3'
};

inline constexpr std::size_t kLogSettingsLength = 5;

// Returns the character at pos, or the default of "30000" when the string is shorter (a
// settings file may hold fewer than five characters).
char LogSettingAt(std::string_view settings, LogSettingPos pos);

// Sets the character at pos, first filling a short string up from "30000".
void SetLogSetting(std::string& settings, LogSettingPos pos, char value);

// Returns the file-name rule character ('0' to '4'; others name by the hour).
inline char LogFileNameRule(std::string_view settings) {
  return LogSettingAt(settings, LogSettingPos::kFileNameRule);
}

// Returns true when a run appends to an existing log file ('0'); any other value replaces it.
inline bool LogAppends(std::string_view settings) {
  return LogSettingAt(settings, LogSettingPos::kAppendMode) == '0';
}

// Returns true when the log file is to be added to the backup archive ('1').
inline bool LogToArchive(std::string_view settings) {
  return LogSettingAt(settings, LogSettingPos::kCreateLog) == '1';
}

// Returns true when every compared file gets a line ('1'), not only those acted upon.
inline bool LogEveryComparedFile(std::string_view settings) {
  return LogSettingAt(settings, LogSettingPos::kMessageScope) == '1';
}

// Returns the log level: the digit's value, 0 for a character that is not a digit.
int LogLevel(std::string_view settings);

// Returns the level character a new form takes from the LOGLEVEL setting: its digit for 0 to
// 9, otherwise '0'.
char LogLevelCharFromSetting(int loglevel);

}  // namespace kovalt
