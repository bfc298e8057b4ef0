// Ctrl+C during a run: the first interrupt asks the run to stop (as the stop command does),
// the second makes the waiting process exit at once. The handler only counts interrupts in
// the process's stop flag, which is a lock-free atomic.
#pragma once

#include <csignal>

namespace kovalt::cli {

// Installs the interrupt handler for SIGINT and SIGTERM while it lives, without restarting
// interrupted reads (so that a question on the terminal ends at Ctrl+C); restores the previous
// handlers when destroyed.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_term_ {};
};

// Returns true once a second interrupt came during the run.
bool SecondInterrupt();

// Keeps SIGINT and SIGTERM away from the calling thread while it lives, so that they reach
// the run's worker, whose terminal question then ends at once.
class InterruptsToOtherThreads {
 public:
  InterruptsToOtherThreads();
  ~InterruptsToOtherThreads();
  InterruptsToOtherThreads(const InterruptsToOtherThreads&) = delete;
  InterruptsToOtherThreads& operator=(const InterruptsToOtherThreads&) = delete;

 private:
  sigset_t old_mask_{};
};

}  // namespace kovalt::cli
