/*
 * Parses the command line into CliOptions. The first argument picks a command from kCommands, or
 * help or version. Each later argument is either a positional or a "--name" option, and "--" ends
 * the options. Each option is checked against a bit mask of the commands that accept it. Flags
 * from kFlags set a bool member, while --rows, --base, --compare and the set options take a value,
 * either after '=' or from the next argument. Once every argument is read, CheckShape checks the
 * positional counts and how a set file combines with folder options, and fills the file fields.
 * The first error ends parsing and is returned in ParseResult::error.
 */
#include "cli/cli_options.h"

#include <cstdint>

#include "cli/set_options.h"

namespace kovalt::cli {
namespace {

// Commands as bits, so that the option table can say where each option belongs.
using CommandMask = std::uint32_t;
// Each command takes the bit at its enum value, so the shift is defined only while every value
// stays below 32.
constexpr CommandMask Bit(Command c) { return 1u << static_cast<unsigned>(c); }
constexpr CommandMask kRunCommands = Bit(Command::kCompare) | Bit(Command::kSync) |
                                     Bit(Command::kDeleteCheck) | Bit(Command::kDelete) |
                                     Bit(Command::kCsv);
constexpr CommandMask kListCommands = Bit(Command::kListCompare) | Bit(Command::kListSync);
// Commands that can build a set from --base, --compare and the set options: the run commands and
// new.
constexpr CommandMask kSetBuilders = kRunCommands | Bit(Command::kNew);

struct CommandSpec {
  std::string_view name;
  Command command;
  int min_positionals;
  int max_positionals;
};

// The minimum and maximum number of positionals. For example, csv takes the output file alone
// (with --base and --compare) or a set file followed by the output file.
constexpr CommandSpec kCommands[] = {
    {"new", Command::kNew, 1, 1},
    {"show", Command::kShow, 1, 1},
    {"compare", Command::kCompare, 0, 1},
    {"sync", Command::kSync, 0, 1},
    {"delete-check", Command::kDeleteCheck, 0, 1},
    {"delete", Command::kDelete, 0, 1},
    {"list-compare", Command::kListCompare, 1, 1},
    {"list-sync", Command::kListSync, 1, 1},
    {"csv", Command::kCsv, 1, 2},
    {"demo", Command::kDemo, 0, 0},
    {"settings", Command::kSettings, 0, 3},
    {"batch", Command::kBatch, 1, 1},
};

struct FlagSpec {
  std::string_view name;
  // A pointer to the bool member the flag sets, so one assignment in ParseArguments serves every
  // flag.
  bool CliOptions::*member;
  CommandMask commands;
};

constexpr FlagSpec kFlags[] = {
    {"--json", &CliOptions::json,
     kRunCommands | kListCommands | Bit(Command::kShow) | Bit(Command::kSettings) |
         Bit(Command::kBatch)},
    {"--save", &CliOptions::save,
     Bit(Command::kCompare) | Bit(Command::kDeleteCheck) | kListCommands},
    {"--yes", &CliOptions::yes,
     kRunCommands | Bit(Command::kListSync) | Bit(Command::kSettings) | Bit(Command::kBatch)},
    {"--quiet", &CliOptions::quiet, kRunCommands | kListCommands},
    {"--sizes", &CliOptions::sizes, kRunCommands | kListCommands | Bit(Command::kShow)},
    {"--force", &CliOptions::force, Bit(Command::kNew)},
    {"--delete", &CliOptions::delete_after, Bit(Command::kSync)},
    {"--make-folders", &CliOptions::make_folders, Bit(Command::kSync)},
};

// A linear search of the table; an unknown name gives nullptr.
const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& def : kCommands) {
    if (def.name == name) return &def;
  }
  return nullptr;
}

const FlagSpec* FindFlag(std::string_view name) {
  for (const FlagSpec& def : kFlags) {
    if (def.name == name) return &def;
  }
  return nullptr;
}

// settings [list | get KEY | set KEY VALUE]: the action and the number of its arguments.
std::string CheckSettingsShape(CliOptions& o, std::vector<std::string>& positionals) {
  // A bare "settings" means "settings list".
  if (positionals.empty()) positionals.emplace_back("list");
  const std::string& action = positionals.front();
  // The wanted count includes the action itself: list 1, get 2, set 3, and 0 marks an unknown
  // action. "settings set theme" has 2 positionals against 3 wanted, so it is refused.
  const std::size_t wanted = action == "list" ? 1 : action == "get" ? 2 : action == "set" ? 3 : 0;
  if (wanted == 0) return "settings: unknown action " + action + " (list, get or set)";
  if (positionals.size() != wanted) {
    return action == "list" ? "settings list takes no arguments"
           : action == "get" ? "settings get needs one KEY"
                             : "settings set needs KEY and VALUE";
  }
  // The action and its arguments are kept together, action first.
  o.settings_args = std::move(positionals);
  return {};
}

// Checks what the positionals and folder options say together, once all are read.
std::string CheckShape(const CommandSpec& def, CliOptions& o,
                       std::vector<std::string>& positionals) {
  if (o.command == Command::kSettings) return CheckSettingsShape(o, positionals);
  const int count = static_cast<int>(positionals.size());
  // An "unexpected argument" message names the last positional, which is the one over the maximum.
  if (count < def.min_positionals || count > def.max_positionals) {
    switch (o.command) {
      case Command::kDemo:
        return "demo takes no arguments";
      case Command::kCsv:
        return "csv needs the output file: csv (SET.kvt | --base DIR --compare DIR) OUT.csv";
      case Command::kBatch:
        return count < def.min_positionals ? "batch needs a batch file (FILE.kvs)"
                                           : "batch: unexpected argument " + positionals.back();
      default:
        return count < def.min_positionals
                   ? std::string(def.name) + " needs a settings file (SET.kvt)"
                   : std::string(def.name) + ": unexpected argument " + positionals.back();
    }
  }
  if (o.command == Command::kBatch) {
    // The count check above allows exactly one positional for batch, so the front one is the file.
    o.batch_file = positionals.front();
    return {};
  }
  if (o.command == Command::kCsv) {
    // The output file is always the last positional and is removed before the set file is taken.
    // "csv a.kvt out.csv" gives set file a.kvt, while "csv out.csv" gives no set file.
    o.csv_file = positionals.back();
    positionals.pop_back();
  }
  if (!positionals.empty()) o.set_file = positionals.front();

  const bool inline_folders = o.base.has_value() || !o.compare.empty();
  // new always needs folders, even when a positional is given. A run command needs folders only
  // without a set file, and with one it must not have them.
  if (o.command == Command::kNew || (IsRunCommand(o.command) && !o.set_file)) {
    if (!o.base) return std::string(def.name) + " needs --base DIR (or a settings file)";
    if (o.compare.empty()) return std::string(def.name) + " needs at least one --compare DIR";
  } else if (IsRunCommand(o.command) && inline_folders) {
    return "give either a settings file or --base/--compare, not both";
  }
  // List commands always have a set file, since they need one positional; compare and delete-check
  // may not.
  if (o.save && !o.set_file) return "--save needs a settings file to store the list in";
  return {};
}

}  // namespace

// Commands missing from kCommands, such as help and version, give an empty name.
std::string_view CommandName(Command command) {
  for (const CommandSpec& def : kCommands) {
    if (def.command == command) return def.name;
  }
  return {};
}

bool IsRunCommand(Command command) { return (Bit(command) & kRunCommands) != 0; }

ParseResult ParseArguments(std::span<const std::string_view> args) {
  ParseResult result;
  CliOptions& o = result.options;
  if (args.empty()) {
    result.error = "no command given";
    return result;
  }
  // Help and version are recognised only as the first argument.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    o.command = Command::kHelp;
    return result;
  }
  if (args[0] == "--version") {
    o.command = Command::kVersion;
    return result;
  }
  const CommandSpec* def = FindCommand(args[0]);
  if (def == nullptr) {
    result.error = "unknown command: " + std::string(args[0]);
    return result;
  }
  o.command = def->command;
  const CommandMask here = Bit(o.command);

  std::vector<std::string> positionals;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Any argument not starting with "--", single-dash forms included, is a positional, and so is
    // every argument after "--".
    if (options_ended || !arg.starts_with("--")) {
      positionals.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    // "--base=/tmp" splits into name "--base" and value "/tmp". "--base=" gives an empty value,
    // which is still a value.
    if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    // Returns the option's value: after '=', or the next argument.
    auto take_value = [&](std::string_view what) -> std::optional<std::string> {
      if (inline_value) return std::string(*inline_value);
      if (i + 1 >= args.size()) {
        result.error = std::string(name) + " needs a value (" + std::string(what) + ")";
        return std::nullopt;
      }
      return std::string(args[++i]);
    };
    auto refuse_here = [&] {
      result.error = std::string(name) + " is not an option of " + std::string(def->name);
    };

    // Flags are looked up before the fixed options and set options, so a flag's name would hide a
    // set option of the same name.
    if (const FlagSpec* flag = FindFlag(name)) {
      if ((flag->commands & here) == 0) {
        refuse_here();
        return result;
      }
      if (inline_value) {
        result.error = std::string(name) + " takes no value";
        return result;
      }
      // Giving a flag twice just sets it again.
      o.*(flag->member) = true;
    } else if (name == "--rows") {
      if ((kListCommands & here) == 0) {
        refuse_here();
        return result;
      }
      auto value = take_value("LIST");
      if (!value) return result;
      // Given again, the rows add up, as the values of the other list options do.
      o.rows = o.rows ? *o.rows + "," + *value : std::move(*value);
    } else if (name == "--base" || name == "--compare") {
      if ((kSetBuilders & here) == 0) {
        refuse_here();
        return result;
      }
      auto value = take_value("DIR");
      if (!value) return result;
      if (name == "--compare") {
        o.compare.push_back(std::move(*value));
      } else if (o.base) {
        result.error = "--base given twice";
        return result;
      } else {
        o.base = std::move(*value);
      }
    } else if (const SetOptionSpec* set_option = FindSetOption(name)) {
      if ((kSetBuilders & here) == 0) {
        refuse_here();
        return result;
      }
      std::string value;
      // A set option with no value name takes no value and is stored with an empty string.
      if (!set_option->value_name.empty()) {
        auto taken = take_value(set_option->value_name);
        if (!taken) return result;
        value = std::move(*taken);
      } else if (inline_value) {
        result.error = std::string(name) + " takes no value";
        return result;
      }
      // Set options are kept in the order given, repeats included.
      o.set_options.push_back({std::string(name), std::move(value)});
    } else {
      result.error = "unknown option: " + std::string(name);
      return result;
    }
  }
  // CheckShape runs only once every argument has been read without error; its empty string means
  // the arguments are accepted.
  result.error = CheckShape(*def, o, positionals);
  return result;
}

}  // namespace kovalt::cli
