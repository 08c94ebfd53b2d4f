// Bringing a member that an extractor left in a folder of the scratch folder up to a scratch
// name at its top. Every step is taken from the folder before it, never following a link nor
// leaving the file system, and only a plain file of one name is moved.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "dos/dos_services.h"
#include "dos/posix_internal.h"

namespace tenvo {

bool LiftScratchMember(std::string_view stored_path, std::string_view scratch_name) {
  const std::string& folder = ScratchFolder();
  if (folder.empty() || stored_path.empty()) return false;
  // The folder's own path may be the host's link to the open folder (/proc/self/fd/N): it is
  // the run's, and followed; nothing under it is.
  int top = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (top < 0) return false;
  struct stat top_st;
  bool lifted = false;
  int dir = fstat(top, &top_st) == 0 ? dup(top) : -1;
  for (std::size_t start = 0; dir >= 0;) {
    std::size_t end = stored_path.find_first_of("/\\", start);
    std::string part(stored_path.substr(start, end == std::string_view::npos ? end : end - start));
    if (part == "." && end != std::string_view::npos) {  // "./GAME/FILE_ID.DIZ", as tar writes
      start = end + 1;
      continue;
    }
    if (part.empty() || part == "." || part == "..") break;
    struct stat st;
    if (fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != top_st.st_dev) {
      break;
    }
    if (end == std::string_view::npos) {
      std::string name(scratch_name);
      lifted = S_ISREG(st.st_mode) && st.st_nlink == 1 &&
               renameat(dir, part.c_str(), top, name.c_str()) == 0;
      break;
    }
    if (!S_ISDIR(st.st_mode)) break;
    int next = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    dir = next;
    start = end + 1;
  }
  if (dir >= 0) close(dir);
  close(top);
  return lifted;
}

}  // namespace tenvo
