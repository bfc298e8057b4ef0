#include "gui/batch_launcher.h"

#include "core/batch/batch_front_end.h"
#include "core/batch/command_shutdown.h"
#include "core/batch/nmcli_dialer.h"
#include "core/batch/steady_sleeper.h"

namespace kovalt::gui {

struct BatchLauncher::Parts {
  SteadySleeper sleeper;  // before the dialer, which pauses with it after a hang-up
  NmcliDialer dialer{"nmcli", &sleeper};
  std::unique_ptr<CommandShutdown> shutdown;
  std::unique_ptr<BatchRunner> runner;  // the last batch's, until the next one starts
};

BatchLauncher::BatchLauncher(const GlobalSettings& settings)
    : settings_(settings), parts_(std::make_unique<Parts>()) {}

BatchLauncher::~BatchLauncher() {
  // The runner goes first: it may still be using the dialer, whose end hangs up.
  if (parts_->runner) {
    parts_->runner->RequestStop();
    parts_->runner->Join();
    parts_->runner.reset();
  }
}

bool BatchLauncher::Start(std::vector<BatchRow> rows, BatchFrontEnd& front_end,
                          std::chrono::milliseconds pause, std::function<void()> finished) {
  if (Running()) return false;
  if (parts_->runner) {
    parts_->runner->Join();
    parts_->runner.reset();
  }
  // The shutdown command as the settings hold it now.
  parts_->shutdown = std::make_unique<CommandShutdown>(settings_.SHUTDOWN_COMMAND);
  BatchRunnerParts runner_parts{front_end, parts_->dialer, *parts_->shutdown, parts_->sleeper,
                                pause};
  parts_->runner = std::make_unique<BatchRunner>(std::move(rows), runner_parts);
  return parts_->runner->Start(std::move(finished));
}

void BatchLauncher::RequestStop() {
  if (parts_->runner) parts_->runner->RequestStop();
}

bool BatchLauncher::Running() const { return parts_->runner && parts_->runner->Running(); }

std::optional<BatchEnd> BatchLauncher::LastEnd() const {
  if (!parts_->runner || parts_->runner->Running()) return std::nullopt;
  return parts_->runner->End();
}

}  // namespace kovalt::gui
