#include "core/log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/log/log_settings.h"
#include "core/log/log_time.h"
#include "core/param/sync_param.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/write_all.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

// Logs name folders, servers and file names of the user's work: kept private to the user.
constexpr mode_t kLogFileMode = 0600;

// Writes text at the end of path (created when missing) or, without append, replaces the
// file so that a failed write leaves the previous log whole. Returns true on success.
bool WriteLogText(const stdfs::path& path, std::string_view text, bool append) {
  // The log text holds names read from disks and servers; a name that is not UTF-8 is shown
  // with U+FFFD so that the file stays readable as UTF-8.
  const std::string valid = text::IsValidUtf8(text) ? std::string() : text::ToValidUtf8(text);
  const std::string_view bytes = valid.empty() ? text : std::string_view(valid);
  if (!append) {
    std::error_code ec;
    return fs::WriteFileAtomically(path, bytes, ec, kLogFileMode);
  }
  fs::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kLogFileMode));
  if (!fd) return false;
  return fs::WriteAll(fd.Get(), bytes) == 0 && fd.Close() == 0;
}

// Makes the log folder when it is missing; a new one is private to the user. Returns whether
// the folder exists now.
bool EnsureLogFolder(const stdfs::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (stdfs::create_directories(folder, ec)) {
    stdfs::permissions(folder, stdfs::perms::owner_all, ec);
  }
  return stdfs::is_directory(folder, ec);
}

// Returns the first `count` of year, month, day, hour, minute, second as digits.
std::string DateDigits(std::time_t t, int count) {
  const std::tm tm = LocalTime(t);
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  const std::size_t length = 4 + 2 * static_cast<std::size_t>(count - 1);
  return std::string(text, length);
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string LogFileName(char rule, std::string_view fixed_name, std::time_t start_time) {
  switch (rule) {
    case '0': return DateDigits(start_time, 6) + ".txt";
    case '1': return DateDigits(start_time, 5) + ".txt";
    case '2': return DateDigits(start_time, 4) + ".txt";
    case '3': return DateDigits(start_time, 3) + ".txt";
    case '4':
      // A fixed name is a name in the log folder, never a way to reach another file.
      if (text::Utf16Length(fixed_name) > 1 && IsPlainFileName(fixed_name)) {
        return std::string(fixed_name);
      }
      return DateDigits(start_time, 2) + ".txt";
    default: return DateDigits(start_time, 4) + ".txt";
  }
}

bool LogFileWanted(const CSyncParam& param) {
  return param.create_log != 0 || (param.execute != 0 && param.compressed_backup != 0);
}

bool WriteLogFile(CSyncParam& param, stdfs::path* written) {
  const bool log_folder_ready = EnsureLogFolder(param.log_folder);
  const bool fixed_folder =
      param.archive_location_mode == 2 && !param.fixed_archive_folder.empty();
  const std::string folder = fixed_folder ? param.fixed_archive_folder : param.log_folder.string();
  if (folder.starts_with("ftp")) return false;
  if (!fixed_folder && !log_folder_ready) return false;
  const stdfs::path path = stdfs::path(folder) /
      LogFileName(LogFileNameRule(param.log_settings), param.fixed_log_name, param.start_time);
  if (!WriteLogText(path, param.log_text, LogAppends(param.log_settings))) return false;
  if (written != nullptr) *written = path;
  if (LogToArchive(param.log_settings) && param.compressed_backup != 0 && param.log_to_backup) {
    param.log_to_backup(param, path);
  }
  return true;
}

bool WriteLogFileIfWanted(CSyncParam& param, stdfs::path* written) {
  return LogFileWanted(param) && WriteLogFile(param, written);
}

bool AppendToLogFile(const stdfs::path& path, std::string_view text) {
  return WriteLogText(path, text, true);
}

DateGroupLogResult WriteDateGroupLog(CSyncParam& param, std::string_view group_name) {
  DateGroupLogResult result;
  if (param.create_log == 0 || !IsPlainFileName(group_name)) return result;
  if (!EnsureLogFolder(param.log_folder)) return result;
  const stdfs::path group = param.log_folder / group_name;
  std::error_code ec;
  if (!stdfs::exists(group, ec)) result.group_created = stdfs::create_directory(group, ec);
  if (!stdfs::is_directory(group, ec) || param.compressed_backup == 0) return result;
  const std::string name = DateDigits(param.start_time, 6).substr(8) + ".txt";
  const stdfs::path path = group / name;
  if (!WriteLogText(path, param.log_text, LogAppends(param.log_settings))) return result;
  result.written = true;
  result.path = path;
  if (param.log_to_backup) param.log_to_backup(param, path);
  return result;
}

}  // namespace kovalt
