/*
 * Moves values between a sync set's log settings string and the log settings dialog.
 * FillLogFileSet reads the string into dialog values. ApplyLogFileSet rebuilds the string whole
 * from those values and returns the level character, which the caller then passes to
 * StoreLogLevel.
 */
#include "core/log/log_file_set.h"

#include "core/log/log_settings.h"

namespace kovalt {
namespace {

constexpr int kRuleCount = 5;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

LogFileSetValues FillLogFileSet(const SyncSet& set) {
  const std::string& settings = set.form.log_settings;
  LogFileSetValues values;
  const char rule = LogFileNameRule(settings);
  // A rule outside '0' to '4', such as '7', becomes -1, so the drop-down opens with no selection.
  values.file_name_rule = rule >= '0' && rule < '0' + kRuleCount ? rule - '0' : -1;
  values.fixed_log_name = set.form.fixed_log_name;
  // The meaning is inverted: an appending log is 0.
  values.append_mode = LogAppends(settings) ? 0 : 1;
  values.create_log = set.doc.create_log != 0;
  values.message_scope = LogEveryComparedFile(settings) ? 1 : 0;
  values.level_text = std::string(1, LogSettingAt(settings, LogSettingPos::kLogLevel));
  return values;
}

char ApplyLogFileSet(const LogFileSetValues& values, SyncSet& set) {
  std::string& settings = set.form.log_settings;
  // Any position not set below stays '0'.
  std::string rebuilt(kLogSettingsLength, '0');
  rebuilt[0] = values.file_name_rule >= 0 && values.file_name_rule < kRuleCount
                   ? static_cast<char>('0' + values.file_name_rule)
                   : LogFileNameRule(settings);
  rebuilt[1] = values.append_mode == 0 ? '0' : '1';
  rebuilt[2] = values.create_log ? '1' : '0';
  rebuilt[3] = values.message_scope == 0 ? '0' : '1';
  // The settings string is five single bytes: a character that is not an ASCII digit (a
  // full-width digit, a letter) would break its layout, so it counts as level 0.
  const char first = values.level_text.empty() ? '0' : values.level_text.front();
  rebuilt[4] = IsAsciiDigit(first) ? first : '0';
  settings = rebuilt;
  set.form.fixed_log_name = values.fixed_log_name;
  set.doc.create_log = values.create_log ? 1 : 0;
  return rebuilt[4];
}

bool StoreLogLevel(char level, GlobalSettings& settings, ProfileFile& ini) {
  // A non-digit level is held as 0, but the ini receives the character as given.
  settings.LOGLEVEL = IsAsciiDigit(level) ? level - '0' : 0;
  return ini.WriteString("SYNCHRO_OPTION", "LOGLEVEL", std::string(1, level));
}

}  // namespace kovalt
