// Ctrl+C during a run: the first interrupt asks the run to stop (as the stop command does),
// the second makes the waiting process exit at once. Once the run has ended they are only
// counted, so that the output of what it did is written whole. The handler only counts
// interrupts in the process's stop flag, which is a lock-free atomic.
#pragma once

#include <csignal>

namespace kovalt::cli {

// What an interrupt does to a system call it lands in.
enum class InterruptedCalls {
  kEnd,      // a read waiting for an answer on the terminal returns, so the question ends
  kRestart,  // the call goes on, so that writing the output is never cut short
};

// Installs the interrupt handler for SIGINT and SIGTERM while it lives; restores the previous
// handlers when destroyed.
class InterruptGuard {
 public:
  explicit InterruptGuard(InterruptedCalls calls = InterruptedCalls::kEnd);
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
