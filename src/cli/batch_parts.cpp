#include "cli/batch_parts.h"

#include <string>

#include "core/batch/batch_front_end.h"

namespace kovalt::cli {
namespace {

// Stands in while this build has no NetworkManager dialer: every dial fails as it does where
// nmcli is missing, and there is never a line to hang up.
class UnavailableDialer : public BatchDialer {
 public:
  bool Dial(std::string_view /*entry*/, int /*confirm*/, BatchFrontEnd& front_end,
            std::stop_token /*stop*/) override {
    front_end.ShowStatus("nmcli is not available");
    return false;
  }
  void HangUp(int /*confirm*/, BatchFrontEnd& /*front_end*/) override {}
};

// Stands in while this build has no shutdown command: a shutdown row is reported as failed.
class UnavailableShutdown : public ShutdownCommand {
 public:
  bool Run(std::string& error) override {
    error = "the shutdown command is not available in this build";
    return false;
  }
};

}  // namespace

std::unique_ptr<BatchDialer> MakeBatchDialer() { return std::make_unique<UnavailableDialer>(); }

std::unique_ptr<ShutdownCommand> MakeShutdownCommand(const CliEnvironment& /*env*/) {
  return std::make_unique<UnavailableShutdown>();
}

}  // namespace kovalt::cli
