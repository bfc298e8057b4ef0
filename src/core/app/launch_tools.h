// Starting the launch tools: the program part of a tool command split from its options, the
// program found, and the argument vector built with every file as an argument of its own, so
// that no name is ever read by a shell. Also the URL the FTP tool gets for a site profile.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt {

// Message 150 and its caption: a row's tool is missing or names no program.
inline constexpr std::string_view kToolMissingText = "ファイル比較ツールを設定してください。";
inline constexpr std::string_view kToolMissingCaption = "ERROR";
// Message 213 and its caption: the FTP tool is missing.
inline constexpr std::string_view kFtpToolMissingText =
    "設定メニューにてＦＴＰツールを指定してください。";
inline constexpr std::string_view kFtpToolMissingCaption = "Trigger Error";

struct ToolCommand {
  std::string program;  // the text before the options
  std::string options;  // the rest, starting at the blank before the first option
};

// Returns the command split at its first " -", or, when it has none, at its first " /" when
// that lies at position 4 or later; a command with neither is all program.
ToolCommand SplitToolCommand(std::string_view command);

// Returns the words of an options text: runs of non-blank characters, where a double-quoted
// part may hold blanks (the quotes are dropped). Nothing else is special: no variables, no
// globbing, no escapes.
std::vector<std::string> SplitToolOptions(std::string_view options);

// What to start: the program file and its arguments.
struct ToolLaunch {
  std::string program;
  std::vector<std::string> arguments;

  bool operator==(const ToolLaunch&) const = default;
};

// Returns the launch of command with files appended as arguments of their own, or nullopt
// when the command names no program. The program is the program part when it is the absolute
// name of an existing file (the options come first in the arguments), else the whole command
// when that is (no options), else the program part found in a folder of PATH when it holds
// no '/'.
std::optional<ToolLaunch> PrepareToolLaunch(std::string_view command,
                                            std::span<const std::string> files);

// The fields of an FTP site profile that the FTP tool's URL needs.
struct FtpToolProfile {
  std::string user;
  std::string password;
  std::string server;
  std::uint16_t port = 21;
  std::string directory;
};

// Returns the stored name ("<name>") of the profile an address names ("ftp://<name>" or
// "ftps://<name>", perhaps followed by more; ParseAddress), or nullopt for any other address.
std::optional<std::string> FtpProfileName(std::string_view address);

// Returns "ftp://user:password@server[:port]/directory/": the port only when it is not 21,
// user and password percent-encoded so that a ':' or '@' in them keeps the URL whole, and the
// directory without separators of its own at either end.
std::string FtpToolUrl(const FtpToolProfile& profile);

}  // namespace kovalt
