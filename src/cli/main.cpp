// kovalt-cli: the command-line front end over the Kovalt core.
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/demo.h"
#include "cli/exit_status.h"
#include "cli/usage.h"

namespace {

// Each command is sent to its handler with std::cout and std::cerr. Help and version print here,
// both list commands share ListRunCommand, and any command not named goes to FolderRunCommand.
int Dispatch(const kovalt::cli::CliOptions& options) {
  using kovalt::cli::Command;
  switch (options.command) {
    case Command::kHelp:
      kovalt::cli::WriteUsage(std::cout);
      return kovalt::cli::kExitDone;
    case Command::kVersion:
      std::cout << "kovalt-cli " << KOVALT_VERSION << "\n";
      return kovalt::cli::kExitDone;
    case Command::kDemo:
      return kovalt::cli::RunDemo(std::cout, std::cerr);
    case Command::kNew:
      return kovalt::cli::NewCommand(options, std::cout, std::cerr);
    case Command::kShow:
      return kovalt::cli::ShowCommand(options, std::cout, std::cerr);
    case Command::kSettings:
      return kovalt::cli::SettingsCommand(options, std::cout, std::cerr);
    case Command::kBatch:
      return kovalt::cli::BatchCommand(options, std::cout, std::cerr);
    case Command::kListCompare:
    case Command::kListSync:
      return kovalt::cli::ListRunCommand(options, std::cout, std::cerr);
    default:
      return kovalt::cli::FolderRunCommand(options, std::cout, std::cerr);
  }
}

}  // namespace

// A parse error exits with the usage status before any command runs; an exception escaping a
// command becomes kExitNotRun.
int main(int argc, char** argv) {
  // argv + 1 skips the program name; with argc equal to 1 the vector is empty.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const kovalt::cli::ParseResult parsed = kovalt::cli::ParseArguments(args);
  if (!parsed.error.empty()) {
    std::cerr << "kovalt-cli: " << parsed.error << "\n(kovalt-cli --help shows the usage)\n";
    return kovalt::cli::kExitUsage;
  }
  try {
    return Dispatch(parsed.options);
  } catch (const std::exception& e) {
    // Reading files and folders reports its problems as values; what reaches here is an
    // unexpected failure, reported rather than ended abnormally.
    std::cerr << "kovalt-cli: " << e.what() << "\n";
    return kovalt::cli::kExitNotRun;
  }
}
