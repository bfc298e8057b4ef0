// Test support: starting a helper program as a child process, for tests that kill it midway.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kovalt::test {

// Starts args[0] with args as its argument vector and its error output dropped. Returns its id.
inline pid_t StartChild(const std::vector<std::string>& args) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

// Waits for a child and returns its wait status.
inline int WaitChild(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// Where in a run RunKilledAt may kill it, as parts of the run's length.
struct KillWindow {
  double from = 0.0;
  double to = 1.0;
};

// Starts a run with start() and kills it at a random moment of window (unless it ends first).
// Returns the child's wait status; sets length to the run's length when it ended by itself,
// and killed_at, when given, to the moment of a kill.
inline int RunKilledAt(const std::function<pid_t()>& start, std::mt19937& random,
                       std::chrono::microseconds& length, KillWindow window = {},
                       std::chrono::microseconds* killed_at = nullptr) {
  using Clock = std::chrono::steady_clock;
  const auto at = [&](double part) { return static_cast<long>(length.count() * part); };
  std::uniform_int_distribution<long> moment(at(window.from), at(window.to));
  const std::chrono::microseconds kill_at(moment(random));
  const Clock::time_point begun = Clock::now();
  const pid_t child = start();
  int status = 0;
  while (Clock::now() < begun + kill_at) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      length = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begun);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGKILL);
  if (killed_at != nullptr) *killed_at = kill_at;
  return WaitChild(child);
}

// RunKilledAt for the program and arguments args (StartChild).
inline int RunKilledAt(const std::vector<std::string>& args, std::mt19937& random,
                       std::chrono::microseconds& length) {
  return RunKilledAt([&] { return StartChild(args); }, random, length);
}

}  // namespace kovalt::test
