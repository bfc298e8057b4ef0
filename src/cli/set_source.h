// The sync set a command works on: read from a settings file, or made from --base and
// --compare; the set options of the command line applied on top.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_environment.h"
#include "cli/cli_options.h"
#include "core/syncset/sync_set.h"

namespace kovalt::cli {

struct SetSource {
  std::optional<SyncSet> set;
  std::string error;  // why there is no set: names the file or option and the reason
};

// Returns the set of a run command or of new: the settings file's set (pulled into its form
// values) or a new set over the typed folders, with the set options applied in order.
SetSource MakeCommandSet(const CliOptions& options, const CliEnvironment& env);

// Returns the settings file's set as a run reads it (pulled into its form values), with no
// set options: the set of a batch row.
SetSource OpenSetFile(const std::string& path, const CliEnvironment& env);

// Returns the settings file's set as stored, not pulled into the form (show reports it as the
// file holds it).
SetSource ReadSetFile(const std::string& path, const CliEnvironment& env);

}  // namespace kovalt::cli
