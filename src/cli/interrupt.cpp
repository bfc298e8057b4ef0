#include "cli/interrupt.h"

#include <pthread.h>

#include "core/param/run_flags.h"

namespace kovalt::cli {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

// Counting in the stop flag itself keeps the handler to one async-signal-safe operation;
// every run loop only tests the flag for non-zero.
extern "C" void OnInterrupt(int) { g_bStop.fetch_add(1, std::memory_order_relaxed); }

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

InterruptGuard::InterruptGuard(InterruptedCalls calls) {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = calls == InterruptedCalls::kRestart ? SA_RESTART : 0;
  sigaction(SIGINT, &action, &old_int_);
  sigaction(SIGTERM, &action, &old_term_);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
}

bool SecondInterrupt() { return g_bStop.load(std::memory_order_relaxed) >= 2; }

InterruptsToOtherThreads::InterruptsToOtherThreads() {
  const sigset_t set = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &set, &old_mask_);
}

InterruptsToOtherThreads::~InterruptsToOtherThreads() {
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

}  // namespace kovalt::cli
