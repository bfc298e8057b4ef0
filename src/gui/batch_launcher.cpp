#include "gui/batch_launcher.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>

#include "core/batch/batch_dialer.h"
#include "core/batch/batch_front_end.h"
#include "core/batch/batch_sleeper.h"
#include "core/batch/shutdown_command.h"

// The runner's implementation comes with its own change; until it is in the tree the dialog
// edits batches but cannot start them.
#if __has_include("core/batch/batch_runner.cpp")
#define KOVALT_GUI_BATCH_RUNNER 1
#endif

namespace kovalt::gui {
namespace {

// The waits of a batch on the steady clock; a stop request ends them at once.
class ClockSleeper : public BatchSleeper {
 public:
  bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) override {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    cv.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
  }
};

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
  ClockSleeper sleeper;
#ifdef KOVALT_GUI_BATCH_RUNNER
  std::unique_ptr<BatchRunner> runner;  // the last batch's, until the next one starts
#endif
};

BatchLauncher::BatchLauncher(SettingsStores& stores)
    : stores_(stores), parts_(std::make_unique<Parts>()) {}

#ifdef KOVALT_GUI_BATCH_RUNNER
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
#else
BatchLauncher::~BatchLauncher() = default;
bool BatchLauncher::Start(std::vector<BatchRow>, BatchFrontEnd&, std::chrono::milliseconds,
                          std::function<void()>) {
  return false;
}
void BatchLauncher::RequestStop() {}
bool BatchLauncher::Running() const { return false; }
std::optional<BatchEnd> BatchLauncher::LastEnd() const { return std::nullopt; }
#endif

}  // namespace kovalt::gui
