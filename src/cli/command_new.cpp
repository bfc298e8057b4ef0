/*
 * Creates a settings file from the typed folders and set options. It refuses a path that already
 * exists unless --force is given, builds the set the same way the run commands do, writes it with
 * default write options and prints how many folders it holds. Every failure returns the usage
 * status.
 */
#include <filesystem>
#include <system_error>

#include "cli/cli_environment.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/set_source.h"
#include "core/syncset/settings_writer.h"

namespace kovalt::cli {

int NewCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
  const std::string& path = *o.set_file;
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !o.force) {
    err << "kovalt-cli: " << path << ": already exists (add --force to replace it)\n";
    return kExitUsage;
  }
  const CliEnvironment env = LoadEnvironment();
  SetSource source = MakeCommandSet(o, env);
  if (!source.set) {
    err << "kovalt-cli: " << source.error << '\n';
    return kExitUsage;
  }
  if (!SaveSettingsFile(path, *source.set, SettingsWriteOptions{}, ec)) {
    err << "kovalt-cli: " << path << ": cannot be written: " << ec.message() << '\n';
    return kExitUsage;
  }
  out << path << ": " << source.set->doc.folders.size() << " folders\n";
  return kExitDone;
}

}  // namespace kovalt::cli
