#include "core/batch/steady_sleeper.h"

#include <condition_variable>
#include <mutex>

namespace kovalt {

bool SteadySleeper::SleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any cv;
  std::unique_lock lock(mutex);
  // Nothing else notifies: the wait ends when the time has passed or, at once, on stop.
  cv.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace kovalt
