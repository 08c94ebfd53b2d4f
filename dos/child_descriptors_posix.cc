// What open files reach a child program: its three standard streams and the archive it is
// handed, nothing else. The program itself opens its files close-on-exec, but a caller may
// have left any descriptor open for it (an upload hook's open database, a lock, a pipe to
// the board), and an extractor that inherited it could read or write it, or hold a pipe open
// that someone waits on.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/posix_internal.h"

namespace tenvo {
namespace {

void CloseOnExec(int fd) {
  int flags = fcntl(fd, F_GETFD);
  if (flags >= 0 && (flags & FD_CLOEXEC) == 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace

void CloseOnExecAllBut(int keep) {
  std::vector<int> open_fds;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) listing = opendir("/dev/fd");
  if (listing != nullptr) {
    int own = dirfd(listing);
    while (struct dirent* e = readdir(listing)) {
      if (std::strspn(e->d_name, "0123456789") != std::strlen(e->d_name)) continue;
      int fd = std::atoi(e->d_name);
      if (fd != own) open_fds.push_back(fd);
    }
    closedir(listing);
  } else {
    // No listing of the open descriptors: every number up to the host's limit.
    long most = sysconf(_SC_OPEN_MAX);
    if (most < 0 || most > 65536) most = 65536;
    for (int fd = 3; fd < most; ++fd) open_fds.push_back(fd);
  }
  for (int fd : open_fds) {
    if (fd > 2 && fd != keep) CloseOnExec(fd);
  }
}

}  // namespace tenvo
