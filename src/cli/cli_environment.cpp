#include "cli/cli_environment.h"

namespace kovalt::cli {

CliEnvironment LoadEnvironment() {
  CliEnvironment env;
  // There is no window to place: a usual screen size gives its defaults their values.
  LoadAllSettings(env.settings, env.stores, 1920, 1080);
  env.data = env.stores.Data();
  return env;
}

}  // namespace kovalt::cli
