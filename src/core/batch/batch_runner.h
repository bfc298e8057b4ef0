// BatchRunner: runs the rows of a batch one after the other on a thread of its own. Settings
// rows open their file and start their run through the front end and wait for the run's
// completion event however long the run takes; event rows dial, hang up, write CSV, wait or
// shut the system down. The batch ends at the first row that cannot go on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>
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

// How one row of a batch went.
enum class BatchRowResult {
  kNotReached,  // the batch ended before this row
  kDone,        // its step went through; a run with no failed or skipped rows
  kRowsFailed,  // its run went through with failed or skipped rows
  kFailed,      // its step failed and the batch went on (CSV not written, shutdown command
                // failed, line not hung up, a kind no row has)
  kEndedEarly,  // the batch ended here: settings file not opened, dial failed, run ended early
  kStopped,     // the user stopped the batch during this row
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
  // One result per row, in row order.
  std::vector<BatchRowResult> RowResults() const;

 private:
  void Run(std::stop_token stop);
  // Carries out row index; returns its result. A result of kEndedEarly or kStopped ends the
  // batch.
  BatchRowResult RunRow(std::size_t index, std::stop_token stop);
  BatchRowResult RunSettingsRow(std::size_t index, std::stop_token stop);
  BatchRowResult RunCsvRow(std::size_t index);
  BatchRowResult RunDialRow(std::size_t index, std::stop_token stop);
  BatchRowResult RunTimedRow(std::size_t index, std::stop_token stop);
  BatchRowResult Shutdown(int seconds, std::stop_token stop);

  const std::vector<BatchRow> rows_;
  const BatchRunnerParts parts_;
  std::function<void()> finished_;

  mutable std::mutex mutex_;  // guards what the thread reports
  BatchEnd end_ = BatchEnd::kCompleted;
  std::size_t rows_failed_ = 0;
  std::vector<BatchRowResult> results_;

  std::atomic<bool> running_{false};
  // The stop of the current start, made before its thread, so that a stop asked for while
  // Start is still storing the thread (from the runner's own thread, say) reaches it.
  std::stop_source stop_;
  std::jthread thread_;  // last: joined before the members it uses go
};

}  // namespace kovalt
