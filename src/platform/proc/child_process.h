// Starting an outside program and waiting for it: the program gets an argument vector (never a
// shell), standard input from /dev/null, and its output is collected. A time limit or a stop
// request ends the child: SIGTERM to the process group it leads, SIGKILL after a grace time,
// and the child is always reaped before RunProcess returns.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <span>
#include <stop_token>
#include <string>

namespace kovalt::proc {

struct RunLimits {
  std::chrono::milliseconds limit{0};     // 0: wait as long as the child runs
  std::chrono::milliseconds grace{2000};  // from SIGTERM to SIGKILL
  std::size_t max_output = 1 << 20;       // bytes kept of each stream; the rest is read and dropped
};

enum class RunEnd {
  kExited,      // exit_status holds the exit code
  kSignalled,   // exit_status holds the signal that ended it
  kTimedOut,    // the limit passed; the child was ended
  kStopped,     // stop was requested; the child was ended (or, asked before, never started)
  kNotStarted,  // start_error holds the errno (ENOENT: no such program)
};

struct RunResult {
  RunEnd end = RunEnd::kNotStarted;
  int exit_status = -1;
  int start_error = 0;
  pid_t pid = -1;  // the child's process id while it ran
  std::string out;
  std::string err;

  bool Succeeded() const { return end == RunEnd::kExited && exit_status == 0; }
};

// Runs program (looked up on PATH when it holds no '/') with arguments after argv[0]. The child
// leads a process group of its own, so that ending it also ends what it started. Returns once
// the child has been reaped; output a grandchild still writes after that is not waited for.
RunResult RunProcess(const std::string& program, std::span<const std::string> arguments,
                     const RunLimits& limits = {}, std::stop_token stop = {});

}  // namespace kovalt::proc
