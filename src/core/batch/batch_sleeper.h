// Waits of the batch runner (the pause between rows, wait rows, the shutdown delay), behind
// an interface so that tests run them on a clock of their own.
#pragma once

#include <chrono>
#include <stop_token>

namespace kovalt {

class BatchSleeper {
 public:
  virtual ~BatchSleeper() = default;
  // Sleeps for duration; false when stop was requested before it passed.
  virtual bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

}  // namespace kovalt
