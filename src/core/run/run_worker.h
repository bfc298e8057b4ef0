// The thread a run works on. One per main form: a new run starts only after the last one
// ended (the run commands are enabled only while the idle flag is 1).
#pragma once

#include <functional>
#include <thread>

namespace kovalt {

class RunWorker {
 public:
  RunWorker() = default;
  ~RunWorker() { Join(); }
  RunWorker(const RunWorker&) = delete;
  RunWorker& operator=(const RunWorker&) = delete;

  // Starts work on a new thread after joining the previous one. Returns false when the thread
  // could not be created.
  bool Start(std::function<void()> work) {
    Join();
    try {
      thread_ = std::thread(std::move(work));
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Waits for the running work, if any, to end.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace kovalt
