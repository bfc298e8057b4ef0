// The event files of FTP work in the log folder (ftp.log, ftp_err.log): one line per event,
// each written with its own open and close so that lines of several writers never mix.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kovalt {

struct CSyncParam;

inline constexpr std::size_t kEventFieldMaxBytes = 255;

// Returns the event line: the text, then ": " and the detail when one is given, then "\r\n".
// Text and detail are each cut to at most 255 bytes between whole UTF-8 characters; a CR,
// LF or NUL inside them becomes a space, so that one event is always one line.
std::string EventLine(std::string_view text, std::optional<std::string_view> detail);

// Appends an event line to file_name (ftp.log when empty) in log_folder, which is created when
// missing. Returns false when nothing could be written; callers ignore it.
bool LogEvent(const std::filesystem::path& log_folder, std::string_view file_name,
              std::string_view text, std::optional<std::string_view> detail = std::nullopt);

// The same in the run's log folder.
bool LogEvent(const CSyncParam& param, std::string_view file_name, std::string_view text,
              std::optional<std::string_view> detail = std::nullopt);

// Starts ftp.log anew with one line of the local time "YYYY/MM/DD hh:mm:ss", as done when an
// FTP connection starts with create log on. Returns false when it could not be written.
bool RestartFtpLog(const std::filesystem::path& log_folder, std::time_t now = std::time(nullptr));

}  // namespace kovalt
