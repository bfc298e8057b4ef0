// BatchRunner: runs the rows of a batch one after the other on a thread of its own. Settings
// rows open their file and start their run through the front end and wait for the run's
// completion event however long the run takes; event rows dial, hang up, write CSV, wait or
// shut the system down. The batch ends at the first row that cannot go on.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/batch/batch_row.h"

namespace kovalt {

class BatchFrontEnd;
class BatchDialer;
class BatchSleeper;
class ShutdownCommand;

// How a batch ended.
enum class BatchEnd {
  kCompleted,   // every row was done; runs may have had failed rows (see rows_failed)
  kEndedEarly,  // a settings file not opened, a dial failed, a run ended early
  kStopped,     // the user stopped it
};

struct BatchRunnerParts {
  BatchFrontEnd& front_end;
  BatchDialer& dialer;
  ShutdownCommand& shutdown;
  BatchSleeper& sleeper;
  std::chrono::milliseconds pause{1000};  // between rows
};

class BatchRunner {
 public:
  BatchRunner(std::vector<BatchRow> rows, BatchRunnerParts parts);
  // Stops and joins a runner still going.
  ~BatchRunner();
  BatchRunner(const BatchRunner&) = delete;
  BatchRunner& operator=(const BatchRunner&) = delete;

  // Starts the thread; false when it could not be made. finished, when given, is called on
  // the runner's thread as its last step.
  bool Start(std::function<void()> finished = {});
  // Asks the runner to stop: waits and a pending shutdown are cancelled, a run in progress
  // goes on but is no longer waited for.
  void RequestStop();
  void Join();
  bool Running() const;

  // After the thread has ended.
  BatchEnd End() const;
  // Number of settings rows whose run had failed or skipped rows.
  std::size_t RowsFailed() const;
};

}  // namespace kovalt
