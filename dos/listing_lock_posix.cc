// One writer at a time for a listing, over POSIX advisory locks.
//
// The lock is flock() on the listing itself. It belongs to the open file description of one
// descriptor kept for the whole run, so that no other descriptor the run opens and closes on
// the listing lets it go (as a record lock of fcntl would), and the host drops it when the
// process ends, however it ends. The descriptor is close-on-exec: no extractor holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "dos/dos_internal.h"
#include "dos/host_paths.h"
#include "dos/listing_files.h"
#include "dos/posix_internal.h"

namespace tenvo {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

struct Held {
  int fd = -1;
  bool made = false;
  std::string host;
};

Held& Current() {
  static Held held;
  return held;
}

// True when the name still leads to the file the descriptor holds: a --replace run may have
// put a new listing in its place while this run waited, and that one is the listing now.
bool StillNamed(int fd, const std::string& host) {
  struct stat by_fd, by_name;
  return fstat(fd, &by_fd) == 0 && by_fd.st_nlink > 0 && stat(host.c_str(), &by_name) == 0 &&
         by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

std::string FolderOf(const std::string& host) {
  std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

int OpenLockedNew(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);  // a file nobody else has: it cannot be busy
  return fd;
}

// Makes the missing listing as an empty file that is locked before it gets its name, and
// links it in without replacing anything: 1 when made, 0 when another run made one first,
// -1 when it cannot be made here. Where the host has files without a name, nothing appears
// beside the listing; elsewhere a hidden name does, for a moment.
int MakeLocked(const std::string& host, int& fd) {
  std::string folder = FolderOf(host);
#ifdef O_TMPFILE
  fd = OpenLockedNew(folder, O_TMPFILE);
  if (fd >= 0) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, host.c_str(), AT_SYMLINK_FOLLOW) == 0) return 1;
    int err = errno;
    close(fd);
    fd = -1;
    if (err == EEXIST) return 0;
  }
#endif
  std::string hidden = folder + "/" + UnguessableName();
  fd = OpenLockedNew(hidden, O_CREAT | O_EXCL);
  if (fd >= 0) {
    int linked = link(hidden.c_str(), host.c_str());
    int err = errno;
    unlink(hidden.c_str());
    if (linked == 0) return 1;
    close(fd);
    fd = -1;
    if (err == EEXIST) return 0;
  }
  // A file system without hard links: made under its name, and locked at once.
  fd = OpenLockedNew(host, O_CREAT | O_EXCL);
  if (fd >= 0) return 1;
  return errno == EEXIST ? 0 : -1;
}

}  // namespace

ListingLock LockListing(const Str255& name, int wait_seconds) {
  std::string host;
  if (ResolveName(name, host) != 0) return ListingLock::kNoLock;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  for (;;) {
    PollBreak();
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      struct stat st;
      // A link that leads nowhere is left to the open that follows it.
      if (errno != ENOENT || lstat(host.c_str(), &st) == 0) return ListingLock::kNoLock;
      int made = MakeLocked(host, fd);
      if (made < 0) return ListingLock::kNoLock;
      if (made == 0) continue;  // another run made it first: that one is locked now
      host::NoteCreated(host);
      Current() = Held{fd, true, host};
      return ListingLock::kMade;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return ListingLock::kNoLock;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (StillNamed(fd, host)) {
        Current() = Held{fd, false, host};
        return ListingLock::kHeld;
      }
      close(fd);
      continue;
    }
    int err = errno;
    close(fd);
    if (err != EWOULDBLOCK && err != EINTR) return ListingLock::kNoLock;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return ListingLock::kBusy;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
  }
}

void RemoveListingMadeByLock() {
  Held& held = Current();
  if (!held.made || held.fd < 0) return;
  struct stat st;
  if (StillNamed(held.fd, held.host) && fstat(held.fd, &st) == 0 && st.st_size == 0 &&
      unlink(held.host.c_str()) == 0) {
    host::NoteRemoved(held.host);
  }
  held.made = false;
}

}  // namespace tenvo
