// The system shutdown of a shutdown row, once its delay has passed: the command of kovalt.ini
// SYNCHRO_OPTION/SHUTDOWN_COMMAND (default "systemctl poweroff"), split into words and started
// without a shell. Tests put a recorder command in its place.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>

namespace kovalt {

inline constexpr std::string_view kDefaultShutdownCommand = "systemctl poweroff";

class ShutdownCommand {
 public:
  virtual ~ShutdownCommand() = default;
  // Runs the command and waits for it; false with error filled when it could not be started
  // or did not exit with status 0. A stop ends a command that is still running (a command
  // that waits for an answer nobody gives must not hold the batch).
  virtual bool Run(std::string& error, std::stop_token stop) = 0;
};

}  // namespace kovalt
