// CommandShutdown: the system shutdown of a shutdown row as a command of kovalt.ini
// (SYNCHRO_OPTION/SHUTDOWN_COMMAND): its words are the program and its arguments, started
// without a shell. Only double quotes are special: "a b" is one word.
#pragma once

#include <string>

#include "core/batch/shutdown_command.h"

namespace kovalt {

class CommandShutdown final : public ShutdownCommand {
 public:
  explicit CommandShutdown(std::string command = std::string(kDefaultShutdownCommand));

  bool Run(std::string& error, std::stop_token stop = {}) override;

  const std::string& Command() const { return command_; }

 private:
  std::string command_;
};

}  // namespace kovalt
