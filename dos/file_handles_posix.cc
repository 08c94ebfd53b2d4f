// Handle-based file input and output over POSIX descriptors.
//
// Files opened for reading only are served through the examined-file cache; other handles are
// host descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/host_paths.h"
#include "dos/posix_internal.h"

namespace tenvo {
namespace {

// Reads until count bytes came or the file ended; from the position given, or from the
// descriptor's own position when it is negative.
int ReadAll(int fd, char* out, std::size_t count, std::int64_t position, std::size_t& delivered) {
  delivered = 0;
  while (delivered < count) {
    ssize_t n = position < 0 ? read(fd, out + delivered, count - delivered)
                             : pread(fd, out + delivered, count - delivered,
                                     static_cast<off_t>(position) + static_cast<off_t>(delivered));
    if (n < 0) {
      if (errno == EINTR) continue;
      delivered = 0;
      return DosCodeOf(errno, "");
    }
    if (n == 0) break;
    delivered += static_cast<std::size_t>(n);
  }
  return 0;
}

// Opens a host file and checks that it is what the access asks for: never a directory, a
// regular file to examine (a FIFO or device would block or never end), and nothing marked
// read-only for writing, whoever runs the program.
int OpenChecked(const std::string& host, int flags, bool examine, int& fd,
                std::int64_t* size = nullptr) {
  fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int err = errno;
    NoteHostError(err, host);
    if (examine && (flags & O_NOFOLLOW) == 0) {
      WarnUnreadable(ResolvedHostPath(host), std::strerror(err));
    }
    return DosCodeOf(err, host);
  }
  struct stat st;
  bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (examine && !S_ISREG(st.st_mode)) ||
      (writing && (st.st_mode & S_IWUSR) == 0)) {
    NoteHostError(S_ISDIR(st.st_mode) ? EISDIR : EACCES, host);
    close(fd);
    fd = -1;
    return kDosAccessDenied;
  }
  if (size != nullptr) *size = st.st_size;
  // Only a device or FIFO opened for writing cares; regular files ignore the flag.
  if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

// The host paths of the files open for writing (the listing, a few at most), so that a
// failed write or close names its file to the sysop.
std::vector<std::pair<int, std::string>>& Writers() {
  static std::vector<std::pair<int, std::string>> writers;
  return writers;
}

std::string WriterPath(int fd) {
  for (const auto& [open_fd, host] : Writers()) {
    if (open_fd == fd) return host;
  }
  return std::string();
}

void ForgetWriter(int fd) {
  auto& writers = Writers();
  writers.erase(
      std::remove_if(writers.begin(), writers.end(), [fd](const auto& w) { return w.first == fd; }),
      writers.end());
}

}  // namespace

void NoteWriter(int fd, const std::string& host) {
  Writers().emplace_back(fd, host);
}

int HostReadAt(HostFile file, char* out, std::size_t count, std::int64_t position,
               std::size_t& delivered) {
  return ReadAll(static_cast<int>(file), out, count, position, delivered);
}

void HostCloseFile(HostFile file) {
  close(static_cast<int>(file));
}

int HostFileSize(HostFile file, std::int64_t& size) {
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) return DosCodeOf(errno, "");
  size = S_ISREG(st.st_mode) ? st.st_size : 0;
  return 0;
}

int DosCreate(const Str255& name, int& handle) {
  PollBreak();
  ForgetExaminedFile();
  std::string host;
  int code = ResolveName(name, host);
  if (code != 0) return code;
  struct stat st;
  bool existed = stat(host.c_str(), &st) == 0;
  // A read-only file refuses writing for every user, root included.
  if (existed && (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
    NoteHostError(S_ISDIR(st.st_mode) ? EISDIR : EACCES, host);
    return kDosAccessDenied;
  }
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteHostError(errno, host);
    return DosCodeOf(errno, host);
  }
  if (!existed) host::NoteCreated(host);
  NoteWriter(fd, host);
  handle = fd;
  return 0;
}

FileIdentity IdentifyFile(const Str255& name) {
  FileIdentity identity;
  std::string host;
  struct stat st;
  if (ResolveName(name, host) != 0 || stat(host.c_str(), &st) != 0) return identity;
  identity.known = true;
  identity.volume = static_cast<std::uint64_t>(st.st_dev);
  identity.index = static_cast<std::uint64_t>(st.st_ino);
  return identity;
}

int DosOpen(const Str255& name, OpenAccess access, int& handle) {
  PollBreak();
  std::string host;
  int code = ResolveName(name, host);
  if (code != 0) return code;
  int flags = IsScratchName(name.View()) ? O_NOFOLLOW : 0;
  if (access != OpenAccess::kRead) {
    ForgetExaminedFile();
    int fd = -1;
    code = OpenChecked(host, flags | (access == OpenAccess::kWrite ? O_WRONLY : O_RDWR), false, fd);
    if (code == 0) {
      NoteWriter(fd, host);
      handle = fd;
    }
    return code;
  }
  if (!IsExamined(host)) {
    if (ExaminedFileBusy()) {
      // Another examined file is still open: this one gets a plain descriptor.
      int fd = -1;
      code = OpenChecked(host, flags | O_RDONLY, true, fd);
      if (code == 0) handle = fd;
      return code;
    }
    ForgetExaminedFile();
    int fd = -1;
    std::int64_t size_at_open = 0;
    code = OpenChecked(host, flags | O_RDONLY, true, fd, &size_at_open);
    if (code != 0) return code;
    BeginExamined(fd, host, size_at_open);
  }
  return OpenReader(handle);
}

int DosClose(int handle) {
  if (IsReaderHandle(handle)) return CloseReader(handle);
  if (handle < 0) return kDosInvalidHandle;
  // A file written to whose last name was removed meanwhile (its folder deleted during the
  // run, say) is gone with everything written: that is a failure, not a success.
  struct stat st;
  bool orphaned = fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0 &&
                  (fcntl(handle, F_GETFL) & O_ACCMODE) != O_RDONLY && !IsUnnamedFresh(handle);
  std::string host = WriterPath(handle);
  ForgetWriter(handle);
  if (close(handle) != 0 && errno != EINTR) {
    NoteHostError(errno, host);
    return DosCodeOf(errno, "");
  }
  if (orphaned) NoteHostError(ENOENT, host);
  return orphaned ? kDosPathNotFound : 0;
}

int DosRead(int handle, void* buffer, std::size_t count, std::size_t& delivered) {
  PollBreak();
  delivered = 0;
  auto* out = static_cast<char*>(buffer);
  if (IsReaderHandle(handle)) return ReadReader(handle, out, count, delivered);
  return ReadAll(handle, out, count, -1, delivered);
}

int DosWrite(int handle, const void* buffer, std::size_t count) {
  if (IsReaderHandle(handle)) return WriteReader(handle);
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = write(handle, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      NoteHostError(errno, WriterPath(handle));
      return DosCodeOf(errno, "");
    }
    if (n == 0) {
      NoteHostError(ENOSPC, WriterPath(handle));
      return kDosDiskFull;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int DosSeek(int handle, std::int64_t position) {
  if (position < 0) return kDosGeneralFailure;
  if (IsReaderHandle(handle)) return SeekReader(handle, position);
  return lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0 ? DosCodeOf(errno, "") : 0;
}

int DosFileSize(int handle, std::int64_t& size) {
  if (IsReaderHandle(handle)) return ReaderFileSize(handle, size);
  return HostFileSize(handle, size);
}

int DosTruncate(int handle) {
  if (IsReaderHandle(handle)) return kDosAccessDenied;
  off_t here = lseek(handle, 0, SEEK_CUR);
  if (here < 0 || ftruncate(handle, here) != 0) return DosCodeOf(errno, "");
  return 0;
}

int DosCommit(int handle) {
  if (IsReaderHandle(handle)) return 0;
  if (fsync(handle) != 0 && errno != EINVAL && errno != EROFS) {
    NoteHostError(errno, WriterPath(handle));
    return DosCodeOf(errno, "");
  }
  return 0;
}

}  // namespace tenvo
