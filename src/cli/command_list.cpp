#include "cli/cli_environment.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/set_source.h"

namespace kovalt::cli {

int ListRunCommand(const CliOptions& o, std::ostream& /*out*/, std::ostream& err) {
  const CliEnvironment env = LoadEnvironment();
  SetSource source = ReadSetFile(*o.set_file, env);
  if (!source.set) {
    err << "kovalt-cli: " << source.error << '\n';
    return kExitUsage;
  }
  const std::size_t rows = source.set->doc.rows.size();
  if (rows == 0) {
    err << "kovalt-cli: " << *o.set_file
        << ": holds no saved list (make one with compare or delete-check and --save)\n";
    return kExitUsage;
  }
  // The list-driven workers (the re-check of listed entries and the run of listed actions)
  // are not part of the core yet; nothing is read beyond the file, nothing is changed.
  err << "kovalt-cli: " << CommandName(o.command)
      << " is not available in this version; the saved list of " << rows << " rows in "
      << *o.set_file << " is unchanged\n";
  return kExitUsage;
}

}  // namespace kovalt::cli
