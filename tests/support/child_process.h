// Test support: starting a helper program as a child process, for tests that kill it midway.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// Kills a run of args at a random moment within length (unless it ends first). Returns the
// child's wait status and sets length to the run's length when it ended by itself.
inline int RunKilledAt(const std::vector<std::string>& args, std::mt19937& random,
                       std::chrono::microseconds& length) {
  using Clock = std::chrono::steady_clock;
  std::uniform_int_distribution<long> moment(0, length.count());
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::microseconds(moment(random));
  const pid_t child = StartChild(args);
  int status = 0;
  while (Clock::now() < deadline) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      length = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGKILL);
  return WaitChild(child);
}

}  // namespace kovalt::test
