// BatchLauncher: the batch runner of the batch dialog with the parts it works with (the
// dial-up connections, the shutdown command, the waits). It lives as long as the dialog, so
// that a connection a connect row brought up stays up between batches; destroying it stops a
// batch still going and hangs that connection up.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/batch/batch_row.h"
#include "core/batch/batch_runner.h"
#include "core/settings/global_settings.h"

namespace kovalt {
class BatchFrontEnd;
}

namespace kovalt::gui {

class BatchLauncher {
 public:
  // The shutdown command is taken from settings when a batch starts.
  explicit BatchLauncher(const GlobalSettings& settings);
  ~BatchLauncher();
  BatchLauncher(const BatchLauncher&) = delete;
  BatchLauncher& operator=(const BatchLauncher&) = delete;

  // Runs rows through front_end on a thread of its own; finished is called on that thread
  // as its last step. False when a batch is still going or the thread could not be made.
  bool Start(std::vector<BatchRow> rows, BatchFrontEnd& front_end,
             std::chrono::milliseconds pause, std::function<void()> finished);
  void RequestStop();
  bool Running() const;
  // How the last batch ended, once it has.
  std::optional<BatchEnd> LastEnd() const;

 private:
  struct Parts;
  const GlobalSettings& settings_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kovalt::gui
