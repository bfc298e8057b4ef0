// The commands of kovalt-cli. Each returns the process's exit status (exit_status.h); results
// go to out, messages and questions to err.
#pragma once

#include <ostream>

#include "cli/cli_options.h"

namespace kovalt::cli {

// new: writes a settings file for the typed folders and set options.
int NewCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

// show: prints a settings file's sync set as text or JSON.
int ShowCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

// compare, sync, delete-check, delete and csv: one run over the folders, then the list.
int FolderRunCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

// settings: lists, prints or changes the global settings (list | get KEY | set KEY VALUE).
int SettingsCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

// list-compare and list-sync: runs over a settings file's saved list.
int ListRunCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

// batch: runs the rows of a batch file (.kvs) one after the other.
int BatchCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kovalt::cli
