// The command line of kovalt-cli parsed into one options struct, before anything is read or
// run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt::cli {

enum class Command {
  kNone,
  kHelp,
  kVersion,
  kDemo,
  kNew,
  kShow,
  kCompare,
  kSync,
  kDeleteCheck,
  kDelete,
  kListCompare,
  kListSync,
  kCsv,
  kSettings,
  kBatch,
};

// One set option as given ("--ext-only", "txt,md"); applied in the order given.
struct SetOptionValue {
  std::string name;
  std::string value;
};

struct CliOptions {
  Command command = Command::kNone;
  std::optional<std::string> set_file;  // SET.kvt
  std::optional<std::string> batch_file;  // batch FILE.kvs
  std::optional<std::string> base;      // --base DIR
  std::vector<std::string> compare;     // --compare DIR, in order
  std::vector<SetOptionValue> set_options;
  std::string csv_file;  // OUT.csv of the csv command
  std::vector<std::string> settings_args;  // settings: list | get KEY | set KEY VALUE
  bool json = false;
  bool save = false;
  bool yes = false;
  bool quiet = false;
  bool sizes = false;
  bool force = false;
  bool delete_after = false;  // sync --delete: an incremental delete over the same listing
  bool make_folders = false;  // sync --make-folders: make missing comparison folders first
  std::optional<std::string> rows;  // list-compare, list-sync --rows LIST: saved row numbers
};

struct ParseResult {
  CliOptions options;
  std::string error;  // empty when the command line is usable
};

// Returns the options of args (the arguments after the program name), or the reason they
// cannot be used. Options may be given as "--name value" or "--name=value", anywhere after
// the command.
ParseResult ParseArguments(std::span<const std::string_view> args);

// Returns the name a command is typed as ("delete-check"), empty for kNone.
std::string_view CommandName(Command command);

// Returns true for the commands that run over folders (compare, sync, delete-check, delete,
// csv).
bool IsRunCommand(Command command);

}  // namespace kovalt::cli
