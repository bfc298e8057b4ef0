// What each global setting of the settings table may hold and what it does, in one line: the
// rule a typed value is checked against before it is stored, and the help a front end shows.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kovalt {

enum class ValueKind {
  kFlag,       // 0 or 1
  kRange,      // an integer from low to high
  kInteger,    // any integer
  kText,       // any text on one line
  kSize,       // empty or a whole number of at least 0
  kMediaSize,  // a number of kilobytes, decimals allowed, at least kMinMediaSize
  kSubfolder,  // a subfolder of the documents folder: no full path, no ".."
  kAsciiExt,   // "-" or extensions separated by commas
  kSeparator,  // the CSV separator: "\t" or text whose first character is not a quote or line end
};

struct SettingRule {
  std::string_view section;
  std::string_view key;
  ValueKind kind;
  int low = 0;
  int high = 0;
  std::string_view help;
};

// The smallest MEDIA_SIZE the cabinet page accepts, in kilobytes.
inline constexpr double kMinMediaSize = 200;
// The most characters the cabinet page's MEDIA_SIZE edit takes.
inline constexpr std::size_t kMediaSizeChars = 16;

// Returns the rule of every key of the settings table, grouped by store and section.
std::span<const SettingRule> SettingRules();

// Returns the rule of section/key, or nullptr.
const SettingRule* FindSettingRule(std::string_view section, std::string_view key);

// Returns why text cannot be stored under the rule, or nullopt when it can.
std::optional<std::string> CheckSettingValue(const SettingRule& rule, std::string_view text);

// Returns the values the rule allows as a short text ("0..3", "0/1", "text").
std::string AllowedValues(const SettingRule& rule);

// True when a MEDIA_SIZE text gives a finite number of at least kMinMediaSize kilobytes (what
// the cabinet page requires before the sheet may close).
bool MediaSizeAccepted(std::string_view media_size);

}  // namespace kovalt
