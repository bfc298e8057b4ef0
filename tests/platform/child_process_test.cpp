#include "platform/proc/child_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/user_folders.h"

namespace kovalt::proc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

RunResult Sh(const std::string& script, const RunLimits& limits = {},
             std::stop_token stop = {}) {
  const std::vector<std::string> args = {"-c", script};
  return RunProcess("/bin/sh", args, limits, std::move(stop));
}

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Gone, or ended and waiting to be reaped by init (which may take its time to do so).
bool ProcessEnded(pid_t pid) {
  std::string stat;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
  const std::size_t close = stat.rfind(')');
  return ProcessGone(pid) || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
}

pid_t ReadPid(const std::filesystem::path& file) {
  pid_t pid = -1;
  std::ifstream(file) >> pid;
  return pid;
}

TEST(ChildProcessTest, CollectsOutputAndExitStatusAndPassesArgumentsUntouched) {
  const std::vector<std::string> args = {"-c", "printf '%s|' \"$@\"; echo oops >&2; exit 3",
                                         "sh", "a b", "$(x);'\"", ""};
  const RunResult r = RunProcess("sh", args);  // found on PATH
  EXPECT_EQ(r.end, RunEnd::kExited);
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_FALSE(r.Succeeded());
  EXPECT_EQ(r.out, "a b|$(x);'\"||");
  EXPECT_EQ(r.err, "oops\n");
}

TEST(ChildProcessTest, MissingProgramIsNotStarted) {
  for (const std::string program : {"/nonexistent/kovalt-x", "kovalt-no-such-program"}) {
    const RunResult r = RunProcess(program, {});
    EXPECT_EQ(r.end, RunEnd::kNotStarted) << program;
    EXPECT_EQ(r.start_error, ENOENT) << program;
  }
}

TEST(ChildProcessTest, StandardInputIsEmptyAndOutputBeyondTheCapIsDropped) {
  RunLimits limits;
  limits.max_output = 10;
  const RunResult r = Sh("cat; head -c 100000 /dev/zero | tr '\\0' x", limits);
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(r.out, std::string(10, 'x'));
}

// A grandchild that keeps the output pipe open must not keep the caller waiting.
TEST(ChildProcessTest, ReturnsWhenTheChildEndsThoughAGrandchildHoldsItsOutput) {
  const auto start = Clock::now();
  const RunResult r = Sh("sleep 5 & echo done");
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(r.out, "done\n");
}

// A child that ignores SIGTERM is killed after the grace time, with what it started.
TEST(ChildProcessTest, LimitEndsTheWholeGroupEvenWhenTermIsIgnored) {
  fs::PrivateTempFolder dir;
  const auto pids = dir.Path() / "pids";
  RunLimits limits;
  limits.limit = 300ms;
  limits.grace = 200ms;
  const auto start = Clock::now();
  const RunResult r =
      Sh("trap '' TERM; sleep 30 & echo $! > '" + pids.string() + "'; while :; do sleep 1; done",
         limits);
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(r.end, RunEnd::kTimedOut);
  EXPECT_TRUE(ProcessGone(r.pid));
  const pid_t grandchild = ReadPid(pids);
  ASSERT_GT(grandchild, 0);
  // SIGKILL reaches it as soon as it is scheduled.
  for (int i = 0; i < 100 && !ProcessEnded(grandchild); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(ProcessEnded(grandchild));
}

// A child that writes without pause must still meet its limit and a stop: reading its output
// never keeps the wait from looking at the clock. Each case also holds the pipe open through a
// grandchild that writes on after the child has gone.
TEST(ChildProcessTest, EndlessOutputNeitherOutlastsTheLimitNorAStop) {
  // Four writers fill the pipe faster than one reader empties it.
  const std::string writers = "yes & yes & yes & ";
  for (const std::string& script :
       {writers + "exec yes", writers + "exec yes >&2", std::string("yes & exec sleep 30")}) {
    RunLimits limits;
    limits.limit = 300ms;
    limits.grace = 200ms;
    limits.max_output = 1000;
    auto start = Clock::now();
    const RunResult timed = Sh(script, limits);
    EXPECT_LT(Clock::now() - start, 5s) << script;
    EXPECT_EQ(timed.end, RunEnd::kTimedOut) << script;
    EXPECT_LE(timed.out.size() + timed.err.size(), 2000u) << script;

    std::stop_source source;
    std::jthread stopper([&] {
      std::this_thread::sleep_for(200ms);
      source.request_stop();
    });
    start = Clock::now();
    const RunResult stopped = Sh(script, {}, source.get_token());
    EXPECT_LT(Clock::now() - start, 5s) << script;
    EXPECT_EQ(stopped.end, RunEnd::kStopped) << script;
  }
  // The child ends at once; its grandchild writes on and holds the pipe.
  const auto start = Clock::now();
  const RunResult r = Sh("yes & echo done");
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_TRUE(r.Succeeded());
}

TEST(ChildProcessTest, StopEndsTheChild) {
  std::stop_source source;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(200ms);
    source.request_stop();
  });
  const auto start = Clock::now();
  const RunResult r = Sh("exec sleep 30", {}, source.get_token());
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(r.end, RunEnd::kStopped);
  EXPECT_TRUE(ProcessGone(r.pid));

  // Asked before the start, it starts nothing.
  fs::PrivateTempFolder dir;
  const auto ran = dir.Path() / "ran";
  const RunResult never = Sh("touch '" + ran.string() + "'", {}, source.get_token());
  EXPECT_EQ(never.end, RunEnd::kStopped);
  EXPECT_EQ(never.pid, -1);
  EXPECT_FALSE(std::filesystem::exists(ran));
}

TEST(ChildProcessTest, ASignalledChildIsReportedWithItsSignal) {
  const RunResult r = Sh("kill -USR1 $$");
  EXPECT_EQ(r.end, RunEnd::kSignalled);
  EXPECT_EQ(r.exit_status, SIGUSR1);
}

}  // namespace
}  // namespace kovalt::proc
