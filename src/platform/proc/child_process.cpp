#include "platform/proc/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/fs/unique_fd.h"

extern char** environ;

namespace kovalt::proc {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using fs::UniqueFd;

// How often the child is looked at where the kernel offers no pidfd to wait on.
constexpr milliseconds kTick{20};

// A started child. One that is dropped without having been reaped is killed with its group and
// reaped, so that no child outlives RunProcess, whatever ends it.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      Reap();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }

  // Whether the child has ended. It is not reaped: until Reap its pid, and with it the id of
  // its process group, cannot be given to another process.
  bool HasEnded() const {
    siginfo_t info{};
    for (;;) {
      if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        return info.si_pid == pid_;
      }
      if (errno != EINTR) return true;  // nothing left to wait for
    }
  }

  // Signals every process of the child's group.
  void SignalGroup(int signal) const { ::kill(-pid_, signal); }

  // Waits for the child and returns its wait status.
  int Reap() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* Get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// The read end of one of the child's output pipes and the text collected from it.
struct Stream {
  UniqueFd fd;
  std::string* text = nullptr;
};

bool MakePipe(UniqueFd& read_end, UniqueFd& write_end, int read_flags) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.Reset(fds[0]);
  write_end.Reset(fds[1]);
  return read_flags == 0 || ::fcntl(fds[0], F_SETFL, read_flags) == 0;
}

// How much one look at a stream reads while the child runs: a child that writes without pause
// must not keep the wait from its clock and its stop.
constexpr std::size_t kReadPerLook = 64 * 1024;
// How much is read once the child has ended: what a pipe can hold (a grandchild that writes on
// may keep the pipe full for ever).
constexpr std::size_t kReadAfterEnd = 1024 * 1024;

// Reads what the stream holds now, at most budget bytes; closes it at its end.
void Drain(Stream& stream, std::size_t max_output, std::size_t budget) {
  char buffer[16384];
  std::size_t read_so_far = 0;
  while (stream.fd && read_so_far < budget) {
    const ssize_t n = ::read(stream.fd.Get(), buffer, sizeof buffer);
    if (n > 0) {
      read_so_far += static_cast<std::size_t>(n);
      const std::size_t room = max_output - std::min(max_output, stream.text->size());
      stream.text->append(buffer, std::min(room, static_cast<std::size_t>(n)));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      stream.fd.Reset();
    }
  }
}

int PollTimeout(std::optional<Clock::time_point> deadline, bool has_pidfd) {
  milliseconds wait{-1};
  if (deadline) {
    wait = std::chrono::ceil<milliseconds>(*deadline - Clock::now());
    wait = std::max(wait, milliseconds{0});
  }
  if (!has_pidfd) wait = wait.count() < 0 ? kTick : std::min(wait, kTick);
  return static_cast<int>(std::min<milliseconds::rep>(wait.count(), 1 << 30));
}

// Waits until the child ends, reading its output meanwhile, until deadline (none: for as long
// as it runs) or until wake (the stop pipe) becomes readable. Returns whether it ended.
bool WaitForEnd(const Child& child, const UniqueFd& pidfd, const UniqueFd& wake,
                std::span<Stream> streams, std::optional<Clock::time_point> deadline,
                const std::stop_token& stop, std::size_t max_output) {
  for (;;) {
    if (child.HasEnded()) return true;
    if (stop.stop_requested()) return false;
    if (deadline && Clock::now() >= *deadline) return false;
    std::vector<pollfd> fds;
    for (const Stream& s : streams) {
      if (s.fd) fds.push_back({s.fd.Get(), POLLIN, 0});
    }
    if (pidfd) fds.push_back({pidfd.Get(), POLLIN, 0});
    if (wake) fds.push_back({wake.Get(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), PollTimeout(deadline, static_cast<bool>(pidfd))) < 0 &&
        errno != EINTR) {
      return child.HasEnded();
    }
    for (Stream& s : streams) Drain(s, max_output, kReadPerLook);
  }
}

}  // namespace

RunResult RunProcess(const std::string& program, std::span<const std::string> arguments,
                     const RunLimits& limits, std::stop_token stop) {
  RunResult result;
  if (stop.stop_requested()) {
    result.end = RunEnd::kStopped;
    return result;
  }
  UniqueFd out_read, out_write, err_read, err_write, wake_read, wake_write;
  if (!MakePipe(out_read, out_write, O_NONBLOCK) || !MakePipe(err_read, err_write, O_NONBLOCK) ||
      !MakePipe(wake_read, wake_write, O_NONBLOCK)) {
    result.start_error = errno;
    return result;
  }
  ::fcntl(wake_write.Get(), F_SETFL, O_NONBLOCK);

  SpawnActions actions;
  ::posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions.Get(), out_write.Get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.Get(), err_write.Get(), STDERR_FILENO);

  // The child leads its own group, with every signal at its default and none blocked, whatever
  // this process set up for itself.
  SpawnAttributes attributes;
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  ::posix_spawnattr_setpgroup(attributes.Get(), 0);
  ::posix_spawnattr_setsigdefault(attributes.Get(), &all);
  ::posix_spawnattr_setsigmask(attributes.Get(), &none);
  ::posix_spawnattr_setflags(
      attributes.Get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  if (const int error =
          ::posix_spawnp(&pid, program.c_str(), actions.Get(), attributes.Get(), argv.data(),
                         environ);
      error != 0) {
    result.start_error = error;
    return result;
  }
  Child child(pid);
  result.pid = pid;
  out_write.Reset();
  err_write.Reset();

  UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  std::stop_callback wake_on_stop(stop, [&wake_write] {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_write.Get(), &byte, 1);
  });

  Stream streams[] = {{std::move(out_read), &result.out}, {std::move(err_read), &result.err}};
  std::optional<Clock::time_point> deadline;
  if (limits.limit.count() > 0) deadline = Clock::now() + limits.limit;

  if (WaitForEnd(child, pidfd, wake_read, streams, deadline, stop, limits.max_output)) {
    for (Stream& s : streams) Drain(s, limits.max_output, kReadAfterEnd);
    const int status = child.Reap();
    if (WIFSIGNALED(status)) {
      result.end = RunEnd::kSignalled;
      result.exit_status = WTERMSIG(status);
    } else {
      result.end = RunEnd::kExited;
      result.exit_status = WEXITSTATUS(status);
    }
    return result;
  }

  result.end = stop.stop_requested() ? RunEnd::kStopped : RunEnd::kTimedOut;
  child.SignalGroup(SIGTERM);
  WaitForEnd(child, pidfd, UniqueFd(), streams, Clock::now() + limits.grace, std::stop_token(),
             limits.max_output);
  // The leader, ended or not, still holds its pid: the group cannot be another's yet.
  child.SignalGroup(SIGKILL);
  child.Reap();
  return result;
}

}  // namespace kovalt::proc
