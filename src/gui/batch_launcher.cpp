#include "gui/batch_launcher.h"

#include <stop_token>
#include <string>

#include "core/batch/batch_dialer.h"
#include "core/batch/batch_front_end.h"
#include "core/batch/steady_sleeper.h"
#include "core/batch/shutdown_command.h"

namespace kovalt::gui {
namespace {

// Where no dial-up service is at hand, a dial fails (the runner then says so) and there is
// nothing to hang up.
class NoDialer : public BatchDialer {
 public:
  bool Dial(std::string_view, int, BatchFrontEnd&, std::stop_token) override { return false; }
  void HangUp(int, BatchFrontEnd&) override {}
};

// Where no shutdown command is at hand, a shutdown row reports that it could not run one.
class NoShutdown : public ShutdownCommand {
 public:
  bool Run(std::string& error) override {
    error = "no shutdown command";
    return false;
  }
};

}  // namespace

struct BatchLauncher::Parts {
  std::unique_ptr<BatchDialer> dialer = std::make_unique<NoDialer>();
  std::unique_ptr<ShutdownCommand> shutdown = std::make_unique<NoShutdown>();
  SteadySleeper sleeper;
  std::unique_ptr<BatchRunner> runner;  // the last batch's, until the next one starts
};

BatchLauncher::BatchLauncher(SettingsStores& stores)
    : stores_(stores), parts_(std::make_unique<Parts>()) {}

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
  BatchRunnerParts runner_parts{front_end, *parts_->dialer, *parts_->shutdown, parts_->sleeper,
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
