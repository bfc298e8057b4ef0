/*
 * Reads a settings file and prints its sync set, as JSON when --json is given, otherwise as text
 * with sizes following --sizes and the size mode setting. A file that cannot be read gives the
 * usage status.
 */
#include "cli/cli_environment.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/json_writer.h"
#include "cli/result_json.h"
#include "cli/set_source.h"
#include "cli/set_text.h"

namespace kovalt::cli {

int ShowCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
  const CliEnvironment env = LoadEnvironment();
  SetSource source = ReadSetFile(*o.set_file, env);
  if (!source.set) {
    err << "kovalt-cli: " << source.error << '\n';
    return kExitUsage;
  }
  if (o.json) {
    JsonWriter json(out);
    WriteSetJson(json, *source.set);
    json.EndLine();
  } else {
    WriteSetText(out, *source.set, o.sizes, env.settings.SIZE_MODE);
  }
  return kExitDone;
}

}  // namespace kovalt::cli
