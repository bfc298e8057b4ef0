#include "platform/fs/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/fs/atomic_file.h"

namespace kovalt::fs {
namespace {

// user-dirs.dirs is a handful of short lines; anything larger is not that file.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

// Returns the variable's value when it is set to an absolute path.
std::optional<std::string> AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// Returns $HOME, or the home folder of the password database when HOME is unset or relative.
std::optional<std::string> HomeFolder() {
  if (auto home = AbsoluteEnv("HOME")) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Returns the shell word of an assignment's right side: quotes removed, backslash escapes
// resolved.
std::string Unquote(std::string_view raw) {
  if (raw.empty() || raw.front() != '"') return std::string(raw);
  std::string out;
  for (std::size_t i = 1; i < raw.size() && raw[i] != '"'; ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    out += raw[i];
  }
  return out;
}

// Returns the folder that user-dirs.dirs assigns to name, with $HOME expanded; relative
// values are ignored, as xdg-user-dirs does. The last assignment wins, as when the file is
// sourced by a shell.
std::optional<std::string> UserDirsEntry(std::string_view text, std::string_view name,
                                         const std::string& home) {
  std::optional<std::string> result;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != '=') {
      continue;
    }
    std::string value = Unquote(line.substr(name.size() + 1));
    std::string_view rest;
    if (value.starts_with("$HOME")) {
      rest = std::string_view(value).substr(5);
    } else if (value.starts_with("${HOME}")) {
      rest = std::string_view(value).substr(7);
    } else if (value.starts_with('/')) {
      result = value;
      continue;
    } else {
      continue;
    }
    if (!rest.empty() && rest.front() != '/') continue;  // $HOMEX is another variable
    result = home + std::string(rest);
  }
  if (result) {
    while (result->size() > 1 && result->back() == '/') result->pop_back();
  }
  return result;
}

}  // namespace

std::optional<std::filesystem::path> DocumentsFolder() {
  std::optional<std::string> home = HomeFolder();
  if (!home) return std::nullopt;
  std::filesystem::path folder = std::filesystem::path(*home) / "Documents";
  std::string text;
  std::error_code ec;
  if (ReadWholeFile(ConfigFolder() / "user-dirs.dirs", text, ec, kMaxUserDirsBytes)) {
    if (auto entry = UserDirsEntry(text, "XDG_DOCUMENTS_DIR", *home)) folder = *entry;
  }
  if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

std::filesystem::path AppDataFolder() {
  if (auto data = AbsoluteEnv("XDG_DATA_HOME")) return *data;
  std::optional<std::string> home = HomeFolder();
  return home ? std::filesystem::path(*home) / ".local" / "share" : std::filesystem::path();
}

std::filesystem::path ConfigFolder() {
  if (auto config = AbsoluteEnv("XDG_CONFIG_HOME")) return *config;
  std::optional<std::string> home = HomeFolder();
  return home ? std::filesystem::path(*home) / ".config" : std::filesystem::path();
}

}  // namespace kovalt::fs
