// The run log text collected during a run and written to the log file at its end.
#pragma once

#include <string>
#include <string_view>

namespace kovalt {

inline constexpr std::string_view kLogLineEnd = "\r\n";

// Logs a line: appends text and "\r\n" to the run log text.
inline void LogLine(std::string& log_text, std::string_view text) {
  log_text.append(text);
  log_text.append(kLogLineEnd);
}

}  // namespace kovalt
