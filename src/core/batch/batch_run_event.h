// The completion event of one run a batch row started: the front end sets it with the run's
// outcome as soon as the run ends, whatever ended it; the batch runner waits on it for as long
// as the run takes, or until the batch is stopped.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

namespace kovalt {

// How a run started by a batch row ended.
enum class BatchRunOutcome {
  kDone,        // the run went through and every row it acted on succeeded
  kRowsFailed,  // the run went through, but rows it acted on failed or were skipped
  kEndedEarly,  // refused, not started, a confirmation declined, stopped, or a folder entry
                // could not be connected: the batch ends
};

class BatchRunEvent {
 public:
  // Records the outcome and releases the waiter; later calls are ignored.
  void Set(BatchRunOutcome outcome) {
    {
      std::lock_guard lock(mutex_);
      if (outcome_) return;
      outcome_ = outcome;
    }
    cv_.notify_all();
  }

  // Waits until the event is set; empty when stop was requested first.
  std::optional<BatchRunOutcome> Wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, stop, [&] { return outcome_.has_value(); });
    return outcome_;
  }

  std::optional<BatchRunOutcome> Outcome() const {
    std::lock_guard lock(mutex_);
    return outcome_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any cv_;
  std::optional<BatchRunOutcome> outcome_;
};

}  // namespace kovalt
