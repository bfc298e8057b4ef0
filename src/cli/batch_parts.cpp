#include "cli/batch_parts.h"

#include "core/batch/command_shutdown.h"
#include "core/batch/nmcli_dialer.h"

namespace kovalt::cli {

std::unique_ptr<BatchDialer> MakeBatchDialer() { return std::make_unique<NmcliDialer>(); }

std::unique_ptr<ShutdownCommand> MakeShutdownCommand(const CliEnvironment& env) {
  return std::make_unique<CommandShutdown>(env.settings.SHUTDOWN_COMMAND);
}

}  // namespace kovalt::cli
