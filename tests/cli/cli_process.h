// Test support: kovalt-cli started as a user starts it, with arguments, standard input from
// /dev/null (not a terminal), and its output, error output and exit status collected.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace kovalt::test {

// How the process is started beyond its arguments.
struct CliLaunch {
  std::vector<std::string> env;  // NAME=VALUE entries that replace or add to the environment
  std::optional<uid_t> user;     // run as this user, with the group of the same number
  rlim_t open_files = 0;         // limit of open descriptors when not 0
  std::string work_folder;       // working folder when not empty
};

// The environment of this process with the given entries replacing those of the same name.
inline std::vector<std::string> MergedEnvironment(const std::vector<std::string>& entries) {
  std::vector<std::string> merged;
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** at = environ; *at; ++at) {
    const std::string entry = *at;
    bool replaced = false;
    for (const std::string& given : entries) replaced |= name_of(given) == name_of(entry);
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), entries.begin(), entries.end());
  return merged;
}

struct CliResult {
  int status = -1;  // exit status; 128 + signal when a signal ended the process
  std::string out;
  std::string err;
};

// A started kovalt-cli process. Its output is read until it ends by Wait().
class CliProcess {
 public:
  explicit CliProcess(const std::vector<std::string>& args, const CliLaunch& launch = {}) {
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    std::vector<char*> argv;
    std::string program = KOVALT_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Everything the child needs is made before the fork: it only makes system calls.
    std::vector<std::string> env_copies = MergedEnvironment(launch.env);
    std::vector<char*> envp;
    for (std::string& entry : env_copies) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int null_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(null_fd, STDIN_FILENO);
      ::dup2(out_pipe[1], STDOUT_FILENO);
      ::dup2(err_pipe[1], STDERR_FILENO);
      if (!launch.work_folder.empty() && ::chdir(launch.work_folder.c_str()) != 0) ::_exit(126);
      if (launch.open_files != 0) {
        const rlimit limit{launch.open_files, launch.open_files};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
      }
      if (launch.user && (::setgroups(0, nullptr) != 0 || ::setgid(*launch.user) != 0 ||
                          ::setuid(*launch.user) != 0)) {
        ::_exit(126);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
  }
  ~CliProcess() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Waits up to timeout_ms for the first output on standard output, without reading it;
  // returns whether some came.
  bool OutputStarted(int timeout_ms) {
    pollfd fd{out_fd_, POLLIN, 0};
    return ::poll(&fd, 1, timeout_ms) > 0 && (fd.revents & POLLIN) != 0;
  }

  // Reads the output until both pipes close, then reaps the process.
  CliResult Wait() {
    CliResult result;
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[4096];
    while (open_count > 0) {
      if (::poll(fds, 2, -1) < 0) break;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
          sinks[i]->append(buffer, static_cast<std::size_t>(got));
        } else {
          ::close(fds[i].fd);
          fds[i].fd = -1;
          --open_count;
        }
      }
    }
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
    waited_ = true;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
  }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  bool waited_ = false;
};

// Runs kovalt-cli with args to its end.
inline CliResult RunCli(const std::vector<std::string>& args, const CliLaunch& launch = {}) {
  CliProcess process(args, launch);
  return process.Wait();
}

}  // namespace kovalt::test
