#include "core/app/launch_tools.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/target/target_address.h"

namespace kovalt {
namespace {

// Only absolute names count as files: a relative one would depend on the current folder.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return path.starts_with('/') && std::filesystem::is_regular_file(path, ec);
}

// Returns the program named by a bare name in a folder of PATH, or an empty text.
std::string FindOnPath(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
    if (folder.empty()) continue;  // an empty entry would mean the current folder: not taken
    std::string candidate = std::string(folder) + "/" + std::string(name);
    if (IsFile(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

ToolCommand SplitToolCommand(std::string_view command) {
  std::size_t cut = command.find(" -");
  if (cut == std::string_view::npos) {
    cut = command.find(" /");
    if (cut != std::string_view::npos && cut < 4) cut = std::string_view::npos;
  }
  if (cut == std::string_view::npos) return {std::string(command), {}};
  return {std::string(command.substr(0, cut)), std::string(command.substr(cut))};
}

std::vector<std::string> SplitToolOptions(std::string_view options) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (const char c : options) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;  // "" is an empty argument of its own
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::optional<ToolLaunch> PrepareToolLaunch(std::string_view command,
                                            std::span<const std::string> files) {
  if (command.empty()) return std::nullopt;
  const ToolCommand split = SplitToolCommand(command);
  ToolLaunch launch;
  if (IsFile(split.program)) {
    launch.program = split.program;
    launch.arguments = SplitToolOptions(split.options);
  } else if (IsFile(std::string(command))) {
    launch.program = std::string(command);
  } else if (std::string found = FindOnPath(split.program); !found.empty()) {
    launch.program = std::move(found);
    launch.arguments = SplitToolOptions(split.options);
  } else {
    return std::nullopt;
  }
  launch.arguments.insert(launch.arguments.end(), files.begin(), files.end());
  return launch;
}

std::optional<std::string> FtpProfileName(std::string_view address) {
  TargetAddress parsed = ParseAddress(address);
  if (parsed.form != AddressForm::kFtpProfile || parsed.profile.empty()) return std::nullopt;
  return std::move(parsed.profile);
}

std::string FtpToolUrl(const FtpToolProfile& p) {
  std::string url = "ftp://" + PercentEncoded(p.user) + ":" + PercentEncoded(p.password) + "@" +
                    p.server;
  if (p.port != 21) url += ":" + std::to_string(p.port);
  std::string_view directory = p.directory;
  while (directory.starts_with('/')) directory.remove_prefix(1);
  while (directory.ends_with('/')) directory.remove_suffix(1);
  url += '/';
  if (!directory.empty()) {
    url += directory;
    url += '/';
  }
  return url;
}

}  // namespace kovalt
