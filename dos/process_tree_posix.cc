// The processes that a child program leaves behind, wherever they went.
//
// A child's process group is not all it may start: a process can leave it (setsid, setpgid,
// a double fork), and a stop of the group then misses it. On Linux the program is the
// subreaper of all it starts, so such a process is re-parented to the program when its own
// parent ends, never to init; while its parent lives, it is below the program all the same.
// Either way it is found in /proc by its chain of parents, however it left the group.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos/posix_internal.h"

namespace tenvo {
namespace {

struct ProcessRow {
  pid_t pid = 0;
  pid_t parent = 0;
  bool zombie = false;
};

// Every process the host lists, with its parent; empty on a host without /proc.
std::vector<ProcessRow> ReadProcesses() {
  std::vector<ProcessRow> rows;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return rows;
  while (struct dirent* e = readdir(proc)) {
    const char* name = e->d_name;
    if (*name == '\0' || std::strspn(name, "0123456789") != std::strlen(name)) continue;
    std::string path = std::string("/proc/") + name + "/stat";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[512];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) continue;
    text[n] = '\0';
    // "PID (COMMAND) STATE PARENT ...": the command may hold blanks and parentheses itself.
    char* end_of_command = std::strrchr(text, ')');
    if (end_of_command == nullptr || end_of_command[1] != ' ') continue;
    char state = end_of_command[2];
    ProcessRow row;
    row.pid = static_cast<pid_t>(std::atol(text));
    row.parent = static_cast<pid_t>(std::atol(end_of_command + 4));
    row.zombie = state == 'Z' || state == 'X';
    rows.push_back(row);
  }
  closedir(proc);
  return rows;
}

}  // namespace

void BecomeSubreaper() {
#ifdef __linux__
  static const bool done = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)done;
#endif
}

std::vector<pid_t> OwnChildren() {
  std::vector<pid_t> children;
  pid_t self = getpid();
  for (const ProcessRow& row : ReadProcesses()) {
    if (row.parent == self) children.push_back(row.pid);
  }
  return children;
}

bool AnyChildLeft() {
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  // Asks without reaping: a child that is not the program's run's keeps its status.
  if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != ECHILD;
  return true;
}

std::vector<pid_t> LivingDescendants(const std::vector<pid_t>& before, pid_t child) {
  std::vector<pid_t> found;
  if (!AnyChildLeft()) return found;
  std::vector<ProcessRow> rows = ReadProcesses();
  pid_t self = getpid();
  auto was_there = [&](pid_t pid) {
    return std::find(before.begin(), before.end(), pid) != before.end();
  };
  std::vector<pid_t> level{self};
  std::vector<pid_t> reached;
  while (!level.empty()) {
    std::vector<pid_t> next;
    for (const ProcessRow& row : rows) {
      if (std::find(level.begin(), level.end(), row.parent) == level.end()) continue;
      if (row.parent == self && was_there(row.pid)) continue;
      if (std::find(reached.begin(), reached.end(), row.pid) != reached.end()) continue;
      reached.push_back(row.pid);
      next.push_back(row.pid);
      if (!row.zombie) {
        found.push_back(row.pid);
      } else if (row.parent == self && row.pid != child) {
        // Ended, and re-parented to the program: nobody else will reap it. The child itself
        // is left to its own wait, which takes its status.
        waitpid(row.pid, nullptr, WNOHANG);
      }
    }
    level = std::move(next);
  }
  return found;
}

}  // namespace tenvo
