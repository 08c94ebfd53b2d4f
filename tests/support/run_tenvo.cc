#include "tests/support/run_tenvo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace tenvo::testing {

std::string TenvoBinary() { return TENVO_BINARY; }

RunResult RunTenvo(const std::vector<std::string>& args, const RunOptions& options) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  int in_pipe[2] = {-1, -1};
  if (options.stdin_silent_pipe && pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
  if (options.close_stdout_early) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  std::string program = options.program.empty() ? TenvoBinary() : options.program;
  std::vector<std::string> argv_store;
  argv_store.push_back(program);
  argv_store.insert(argv_store.end(), args.begin(), args.end());

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : options.env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (options.stdin_silent_pipe) {
      dup2(in_pipe[0], 0);
      close(in_pipe[1]);
    } else if (options.stdin_from_null) {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
    }
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv;
    for (auto& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (in_pipe[0] >= 0) close(in_pipe[0]);

  RunResult result;
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::seconds(120);
  bool signalled = options.signal_after_ms < 0;
  auto first_output = start;
  int open_count = (out_pipe[0] >= 0 ? 1 : 0) + 1;
  int status = 0;
  bool exited = false;
  auto exited_at = start;
  while (open_count > 0) {
    struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int wait_ms = 100;
    // A program that has written has set up its handling of signals; a slow start (under the
    // sanitizers, on a loaded machine) must not count as part of the delay.
    bool waiting_for_output = options.signal_after_output && result.out.empty();
    if (!signalled && !waiting_for_output) {
      auto due = (options.signal_after_output ? first_output : start) +
                 std::chrono::milliseconds(options.signal_after_ms);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      due - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) {
        kill(pid, options.signal_number);
        signalled = true;
      } else if (left < wait_ms) {
        wait_ms = static_cast<int>(left);
      }
    }
    int n = poll(fds, 2, wait_ms);
    auto now = std::chrono::steady_clock::now();
    if (now > deadline) {
      kill(pid, SIGKILL);
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        if (i == 0 && result.out.empty()) first_output = std::chrono::steady_clock::now();
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(got));
      } else {
        close(fds[i].fd);
        (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
        --open_count;
      }
    }
    // A grandchild that outlives the program (an extractor left waiting) may keep the pipes
    // open; what counts is the program's own output, so stop soon after it has ended.
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      exited_at = now;
    }
    if (exited && n == 0 && now - exited_at > std::chrono::milliseconds(200)) break;
  }
  if (out_pipe[0] >= 0) close(out_pipe[0]);
  if (err_pipe[0] >= 0) close(err_pipe[0]);
  if (!exited) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace tenvo::testing
