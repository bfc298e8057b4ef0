// The dial-up and shutdown parts of kovalt-cli's batch runner, made in one place.
#pragma once

#include <memory>

#include "cli/cli_environment.h"
#include "core/batch/batch_dialer.h"
#include "core/batch/shutdown_command.h"

namespace kovalt::cli {

// The connections of connect and disconnect rows.
std::unique_ptr<BatchDialer> MakeBatchDialer();

// The command of shutdown rows, from kovalt.ini SYNCHRO_OPTION/SHUTDOWN_COMMAND.
std::unique_ptr<ShutdownCommand> MakeShutdownCommand(const CliEnvironment& env);

}  // namespace kovalt::cli
