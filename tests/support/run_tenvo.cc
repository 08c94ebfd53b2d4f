#include "tests/support/run_tenvo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#include "target_emulator.h"

namespace tenvo::testing {
namespace {

// The ELF machine of a program file, or -1 when it is not an ELF file.
int ElfMachine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[20] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return -1;
  const unsigned char magic[4] = {0x7F, 'E', 'L', 'F'};
  if (std::memcmp(header, magic, sizeof magic) != 0) return -1;
  bool little_endian = header[5] == 1;
  return little_endian ? header[18] | header[19] << 8 : header[19] | header[18] << 8;
}

}  // namespace

std::string TenvoBinary() { return TENVO_BINARY; }

std::vector<std::string> CommandFor(const std::string& program) {
  std::vector<std::string> words;
  // A program of the tests' own machine is a target program (scripts and host tools are
  // not); the kernel cannot start one of a foreign machine, its emulator can.
  static const int target_machine = ElfMachine("/proc/self/exe");
  if (kTargetEmulator[0] != nullptr && ElfMachine(program) == target_machine) {
    for (const char* const* word = kTargetEmulator; *word != nullptr; ++word) {
      words.push_back(*word);
    }
  }
  words.push_back(program);
  return words;
}

std::string ProcessNameOf(const std::string& program) {
  std::string first = CommandFor(program).front();
  std::size_t slash = first.rfind('/');
  return first.substr(slash == std::string::npos ? 0 : slash + 1, 15);
}

bool StartFailuresAreSeen() {
  return kTargetEmulator[0] == nullptr;
}

std::string ShellCommandFor(const std::string& program) {
  std::string command;
  for (const std::string& word : CommandFor(program)) {
    if (!command.empty()) command += ' ';
    command += '\'';
    for (char c : word) {
      if (c == '\'') {
        command += "'\\''";
      } else {
        command += c;
      }
    }
    command += '\'';
  }
  return command;
}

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
  std::vector<std::string> argv_store = CommandFor(program);
  argv_store.insert(argv_store.end(), args.begin(), args.end());

  // Everything the child needs is made before the fork: between fork and exec only calls
  // that allocate nothing are safe, and under an emulator's fork a child that allocates may
  // never reach its exec.
  std::vector<std::string> env_store;
  {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry(*e);
      std::size_t equals = entry.find('=');
      if (equals == std::string::npos) continue;
      env[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    env["LC_ALL"] = "C";
    for (const auto& [name, value] : options.env) {
      if (value) {
        env[name] = *value;
      } else {
        env.erase(name);
      }
    }
    for (const auto& [name, value] : env) env_store.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  int null_fd = options.stdin_from_null ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.stdin_silent_pipe) {
      dup2(in_pipe[0], 0);
      close(in_pipe[1]);
    } else if (options.stdin_from_null) {
      dup2(null_fd, 0);
    }
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    signal(SIGPIPE, SIG_DFL);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (null_fd >= 0) close(null_fd);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (in_pipe[0] >= 0) close(in_pipe[0]);

  RunResult result;
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::seconds(120);
  bool signalled = options.signal_after_ms < 0 && options.signal_after_bytes < 0;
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
    // A child that has ended and been waited for is never signalled: its process id may
    // already be another process's.
    if (!signalled && exited) signalled = true;
    if (!signalled && options.signal_after_bytes >= 0) {
      if (result.out.size() >= static_cast<std::size_t>(options.signal_after_bytes)) {
        kill(pid, options.signal_number);
        signalled = true;
      }
    } else if (!signalled && !waiting_for_output) {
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
