// The fresh listing of --replace on POSIX: a file of the run's own in the folder of the file
// the listing's name leads to, with no name at all until it is put in place (O_TMPFILE) where
// the file system allows it, else under a hidden name nobody can guess. It has the old
// listing's mode, owner and group before a byte is written, and takes the old one's place
// by rename(), so a link to the listing stays a link and a board reads one listing or the
// other, whole.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/sysop_report.h"
#include "dos/dos_internal.h"
#include "dos/host_paths.h"
#include "dos/listing_files.h"
#include "dos/posix_internal.h"

namespace tenvo {
namespace {

constexpr int kMostNames = 100;

struct Fresh {
  int fd = -1;  // kept open to the end of the run: the file, and its lock once in place
  bool placed = false;
  std::string named;   // its hidden name, while it has one
  std::string target;  // the file it replaces
  std::string folder;
};

Fresh& Current() {
  static Fresh fresh;
  return fresh;
}

// The file the listing's name leads to, links followed; the name itself when there is none.
std::string TargetOf(const std::string& host) {
  if (char* real = realpath(host.c_str(), nullptr)) {
    std::string resolved(real);
    std::free(real);
    return resolved;
  }
  return host;
}

std::string FolderOf(const std::string& host) {
  std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

int OpenFresh(Fresh& fresh) {
#ifdef O_TMPFILE
  fresh.fd = open(fresh.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fresh.fd >= 0) return 0;
#endif
  for (int attempt = 0; attempt < kMostNames; ++attempt) {
    std::string name = fresh.folder + "/" + UnguessableName();
    fresh.fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fresh.fd >= 0) {
      fresh.named = name;
      host::NoteCreated(name);
      return 0;
    }
    if (errno != EEXIST) break;
  }
  NoteHostError(errno, fresh.target);
  return DosCodeOf(errno, fresh.target);
}

// The old listing's owner, group and mode, or a new file's mode when there is no old one.
int GiveWhatTheOldHad(const Fresh& fresh) {
  struct stat old, now;
  if (stat(fresh.target.c_str(), &old) != 0) {
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(fresh.fd, 0666 & ~mask) == 0 ? 0 : errno;
  }
  if (fstat(fresh.fd, &now) != 0) return errno;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      fchown(fresh.fd, old.st_uid, old.st_gid) != 0) {
    return errno;
  }
  return fchmod(fresh.fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

}  // namespace

std::string UnguessableName() {
  static std::random_device source;
  static const char* const kDigits = "0123456789abcdef";
  std::string name = ".tenvo-";
  for (int part = 0; part < 4; ++part) {
    unsigned int bits = source();
    for (int i = 0; i < 8; ++i, bits >>= 4) name += kDigits[bits & 0xF];
  }
  return name;
}

bool IsUnnamedFresh(int fd) {
  const Fresh& fresh = Current();
  if (fresh.fd < 0 || !fresh.named.empty() || fresh.placed) return false;
  struct stat a, b;
  return fstat(fd, &a) == 0 && fstat(fresh.fd, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

int DosCreateFresh(const Str255& name, int& handle) {
  PollBreak();
  ForgetExaminedFile();
  std::string host;
  int code = ResolveName(name, host);
  if (code != 0) return code;
  DosDiscardFresh();
  Fresh& fresh = Current();
  fresh.target = TargetOf(host);
  fresh.folder = FolderOf(fresh.target);
  code = OpenFresh(fresh);
  if (code != 0) return code;
  if (int err = GiveWhatTheOldHad(fresh); err != 0) {
    DosDiscardFresh();
    NoteHostFailure(ResolvedHostPath(host),
                    std::string("cannot give the new listing this one's owner, group and mode (") +
                        std::strerror(err) + "); left as it was");
    return kDosAccessDenied;
  }
  // Ours alone until it is in place; from then on the next run waits for this one's end.
  flock(fresh.fd, LOCK_EX | LOCK_NB);
  int fd = fcntl(fresh.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    int err = errno;
    DosDiscardFresh();
    NoteHostError(err, host);
    return DosCodeOf(err, host);
  }
  NoteWriter(fd, fresh.target);
  handle = fd;
  return 0;
}

FileIdentity FreshFileIdentity() {
  FileIdentity identity;
  struct stat st;
  const Fresh& fresh = Current();
  if (fresh.fd < 0 || fstat(fresh.fd, &st) != 0) return identity;
  identity.known = true;
  identity.volume = static_cast<std::uint64_t>(st.st_dev);
  identity.index = static_cast<std::uint64_t>(st.st_ino);
  return identity;
}

int DosPutFreshInPlace(const Str255& name, int wait_seconds) {
  (void)name;
  (void)wait_seconds;  // rename() replaces a file that others hold open
  PollBreak();
  ForgetExaminedFile();
  Fresh& fresh = Current();
  if (fresh.fd < 0 || fresh.placed) return kDosInvalidHandle;
  std::string from = fresh.named;
  bool linked_here = false;
  if (from.empty()) {
    // A file without a name gets one for the rename, in the same folder, for a moment.
    std::string self = "/proc/self/fd/" + std::to_string(fresh.fd);
    for (int attempt = 0; attempt < kMostNames && from.empty(); ++attempt) {
      std::string candidate = fresh.folder + "/" + UnguessableName();
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        from = candidate;
        linked_here = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
    if (from.empty()) {
      NoteHostError(errno, fresh.target);
      return DosCodeOf(errno, fresh.target);
    }
  }
  if (rename(from.c_str(), fresh.target.c_str()) != 0) {
    int err = errno;
    if (linked_here) unlink(from.c_str());
    NoteHostError(err, fresh.target);
    return DosCodeOf(err, fresh.target);
  }
  if (!fresh.named.empty()) host::NoteRemoved(fresh.named);
  fresh.named.clear();
  fresh.placed = true;
  // The rename itself reaches the disk.
  int folder = open(fresh.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return 0;
}

void DosDiscardFresh() {
  Fresh& fresh = Current();
  if (fresh.fd < 0) return;
  if (!fresh.placed) {
    if (!fresh.named.empty() && unlink(fresh.named.c_str()) == 0) host::NoteRemoved(fresh.named);
    close(fresh.fd);
    fresh = Fresh{};
  }
}

}  // namespace tenvo
