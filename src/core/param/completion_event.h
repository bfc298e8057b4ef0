// A manual-reset event: the batch runner waits on it until a run it started has ended.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kovalt {

class CompletionEvent {
 public:
  // Signals the event; every waiter, present and future, is released until Reset.
  void Set() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    cv_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
  }
  // Returns true when the event was set within the timeout.
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return set_; });
  }
  bool IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

}  // namespace kovalt
