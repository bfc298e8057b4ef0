#include "core/log/event_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/log/log_file.h"
#include "core/log/log_texts.h"
#include "core/log/log_time.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "platform/fs/unique_fd.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

namespace stdfs = std::filesystem;

constexpr mode_t kEventFileMode = 0600;

// Appends at most kEventFieldMaxBytes of field, cut between whole characters.
void AppendField(std::string& line, std::string_view field) {
  std::string text = text::ToValidUtf8(field);
  if (text.size() > kEventFieldMaxBytes) {
    std::size_t cut = kEventFieldMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  line += text;
}

// Writes line to name in folder with one write call: with O_APPEND the kernel places each
// line whole at the end, whoever else writes the file.
bool WriteEventFile(const stdfs::path& folder, std::string_view name, std::string_view line,
                    int open_flags) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (stdfs::create_directories(folder, ec)) {
    stdfs::permissions(folder, stdfs::perms::owner_all, ec);
  }
  const stdfs::path path = folder / name;
  fs::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | open_flags,
                         kEventFileMode));
  if (!fd) return false;
  ssize_t n;
  do {
    n = ::write(fd.Get(), line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  const bool whole = n == static_cast<ssize_t>(line.size());
  return fd.Close() == 0 && whole;
}

}  // namespace

std::string EventLine(std::string_view text, std::optional<std::string_view> detail) {
  std::string line;
  AppendField(line, text);
  if (detail) {
    line += ": ";
    AppendField(line, *detail);
  }
  line += kLogLineEnd;
  return line;
}

bool LogEvent(const stdfs::path& log_folder, std::string_view file_name, std::string_view text,
              std::optional<std::string_view> detail) {
  const std::string_view name = file_name.empty() ? kFtpLogName : file_name;
  // Event file names come from the program, but a path here would write outside the folder.
  if (!IsPlainFileName(name)) return false;
  return WriteEventFile(log_folder, name, EventLine(text, detail), O_APPEND);
}

bool LogEvent(const CSyncParam& param, std::string_view file_name, std::string_view text,
              std::optional<std::string_view> detail) {
  return LogEvent(param.log_folder, file_name, text, detail);
}

bool RestartFtpLog(const stdfs::path& log_folder, std::time_t now) {
  const std::tm tm = LocalTime(now);
  char stamp[64];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S\r\n", &tm);
  return WriteEventFile(log_folder, kFtpLogName, std::string_view(stamp, length), O_TRUNC);
}

}  // namespace kovalt
