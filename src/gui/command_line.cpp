/*
 * Turns argument strings into a CommandLine and chooses what start-up opens; option names and
 * extensions are compared without regard to ASCII case through Lower.
 */
#include "gui/command_line.h"

#include <algorithm>
#include <cctype>

namespace kovalt::gui {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsOption(const std::string& arg) {
  // A lone "-" or "/" is taken as a file.
  if (arg.size() < 2) return false;
  if (arg[0] == '-') return true;
  // "/hide" is an option, while "/home/user/a.kvt" is a path because a second '/' follows.
  return arg[0] == '/' && arg.find('/', 1) == std::string::npos;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& arg : args) {
    if (!IsOption(arg)) {
      // A later file parameter replaces an earlier one.
      line.file = arg;
      continue;
    }
    const std::string name = Lower(arg.substr(1));
    if (name == "execute" || name == "exec") {
      line.execute = true;
    } else if (name == "hide") {
      line.hide = true;
    } else if (name != "dde") {
      line.unknown_options.push_back(arg);
    }
  }
  return line;
}

bool HasExtension(const std::string& path, const std::string& ext) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  // "A.KVS" matches "kvs", and "x.tar.lzh" matches "lzh"; a path with no dot never matches.
  return Lower(path.substr(dot + 1)) == Lower(ext);
}

StartOpen DecideStartOpen(const std::optional<std::string>& file, bool recent_use,
                          bool recent_empty) {
  if (file) {
    if (HasExtension(*file, "kvs")) return StartOpen::kBatch;
    if (HasExtension(*file, "lzh")) return StartOpen::kEmptyForLzh;
    return StartOpen::kFile;
  }
  if (recent_use && !recent_empty) return StartOpen::kRecent;
  return StartOpen::kNewWindow;
}

}  // namespace kovalt::gui
