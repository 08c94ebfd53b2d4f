// Handle-based file input and output over POSIX descriptors.
//
// Files opened for reading only are served through one remembered examined file: while the
// program holds it, the host file stays open and its first 4 KiB are read once, however often
// archive identification and the image probes open it again. Handles of such opens are
// numbers of their own with their own positions; other handles are host descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/host_paths.h"

namespace tenvo {
namespace {

constexpr int kReaderBase = 1 << 24;
constexpr int kReaderSlots = 8;
constexpr std::size_t kHeadSize = 4096;

struct ExaminedFile {
  std::string host;
  int fd = -1;
  std::int64_t size_at_open = 0;
  char head[kHeadSize];
  std::size_t head_length = 0;
  bool head_loaded = false;
  int open_readers = 0;
};

struct Reader {
  bool used = false;
  std::int64_t position = 0;
};

ExaminedFile examined;
Reader readers[kReaderSlots];
bool holding = false;

Reader* ReaderOf(int handle) {
  if (handle < kReaderBase || handle >= kReaderBase + kReaderSlots) return nullptr;
  Reader* r = &readers[handle - kReaderBase];
  return r->used ? r : nullptr;
}

bool IsReaderHandle(int handle) {
  return handle >= kReaderBase;
}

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

int ReadExamined(Reader& reader, char* out, std::size_t count, std::size_t& delivered) {
  delivered = 0;
  if (!examined.head_loaded) {
    // The size seen at the open saves asking for the end of a short file a second time. A
    // size of 0 is asked all the same: some files (under /proc) say 0 and still have bytes.
    std::int64_t size = examined.size_at_open;
    std::size_t want = size > 0 && size < static_cast<std::int64_t>(kHeadSize)
                           ? static_cast<std::size_t>(size)
                           : kHeadSize;
    int code = ReadAll(examined.fd, examined.head, want, 0, examined.head_length);
    if (code != 0) return code;
    examined.head_loaded = true;
  }
  std::int64_t pos = reader.position;
  auto head_length = static_cast<std::int64_t>(examined.head_length);
  if (pos < head_length) {
    std::size_t n = std::min(count, static_cast<std::size_t>(head_length - pos));
    std::memcpy(out, examined.head + pos, n);
    delivered = n;
  }
  // Past the first 4 KiB of a longer file the host is asked.
  if (delivered < count && examined.head_length == kHeadSize) {
    std::size_t more = 0;
    int code = ReadAll(examined.fd, out + delivered, count - delivered,
                       pos + static_cast<std::int64_t>(delivered), more);
    if (code != 0) {
      delivered = 0;
      return code;
    }
    delivered += more;
  }
  reader.position += static_cast<std::int64_t>(delivered);
  return 0;
}

// Opens a host file and checks that it is what the access asks for: never a directory, a
// regular file to examine (a FIFO or device would block or never end), and nothing marked
// read-only for writing, whoever runs the program.
int OpenChecked(const std::string& host, int flags, bool examine, int& fd,
                std::int64_t* size = nullptr) {
  fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DosCodeOf(errno, host);
  struct stat st;
  bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (examine && !S_ISREG(st.st_mode)) ||
      (writing && (st.st_mode & S_IWUSR) == 0)) {
    close(fd);
    fd = -1;
    return kDosAccessDenied;
  }
  if (size != nullptr) *size = st.st_size;
  // Only a device or FIFO opened for writing cares; regular files ignore the flag.
  if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

}  // namespace

void ForgetExaminedFile() {
  if (examined.fd < 0 || examined.open_readers > 0) return;
  close(examined.fd);
  examined.fd = -1;
  examined.host.clear();
  examined.head_loaded = false;
  examined.head_length = 0;
}

void HoldExaminedFiles(bool hold) {
  holding = hold;
  if (!hold) ForgetExaminedFile();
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
  if (existed && (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) return kDosAccessDenied;
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return DosCodeOf(errno, host);
  if (!existed) host::NoteCreated(host);
  handle = fd;
  return 0;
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
    if (code == 0) handle = fd;
    return code;
  }
  if (examined.fd < 0 || examined.host != host) {
    if (examined.open_readers > 0) {
      // Another examined file is still open: this one gets a plain descriptor.
      int fd = -1;
      code = OpenChecked(host, flags | O_RDONLY, true, fd);
      if (code == 0) handle = fd;
      return code;
    }
    ForgetExaminedFile();
    int fd = -1;
    code = OpenChecked(host, flags | O_RDONLY, true, fd, &examined.size_at_open);
    if (code != 0) return code;
    examined.fd = fd;
    examined.host = host;
  }
  for (int slot = 0; slot < kReaderSlots; ++slot) {
    if (!readers[slot].used) {
      readers[slot] = Reader{true, 0};
      ++examined.open_readers;
      handle = kReaderBase + slot;
      return 0;
    }
  }
  return kDosTooManyOpenFiles;
}

int DosClose(int handle) {
  if (IsReaderHandle(handle)) {
    Reader* reader = ReaderOf(handle);
    if (reader == nullptr) return kDosInvalidHandle;
    reader->used = false;
    --examined.open_readers;
    if (!holding) ForgetExaminedFile();
    return 0;
  }
  if (handle < 0) return kDosInvalidHandle;
  // A file written to whose last name was removed meanwhile (its folder deleted during the
  // run, say) is gone with everything written: that is a failure, not a success.
  struct stat st;
  bool orphaned = fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0 &&
                  (fcntl(handle, F_GETFL) & O_ACCMODE) != O_RDONLY;
  if (close(handle) != 0 && errno != EINTR) return DosCodeOf(errno, "");
  return orphaned ? kDosPathNotFound : 0;
}

int DosRead(int handle, void* buffer, std::size_t count, std::size_t& delivered) {
  PollBreak();
  delivered = 0;
  auto* out = static_cast<char*>(buffer);
  if (IsReaderHandle(handle)) {
    Reader* reader = ReaderOf(handle);
    if (reader == nullptr) return kDosInvalidHandle;
    return ReadExamined(*reader, out, count, delivered);
  }
  return ReadAll(handle, out, count, -1, delivered);
}

int DosWrite(int handle, const void* buffer, std::size_t count) {
  if (IsReaderHandle(handle)) return ReaderOf(handle) ? kDosAccessDenied : kDosInvalidHandle;
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = write(handle, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeOf(errno, "");
    }
    if (n == 0) return kDosDiskFull;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int DosSeek(int handle, std::int64_t position) {
  if (position < 0) return kDosGeneralFailure;
  if (IsReaderHandle(handle)) {
    Reader* reader = ReaderOf(handle);
    if (reader == nullptr) return kDosInvalidHandle;
    reader->position = position;
    return 0;
  }
  return lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0 ? DosCodeOf(errno, "") : 0;
}

int DosFileSize(int handle, std::int64_t& size) {
  int fd = handle;
  if (IsReaderHandle(handle)) {
    if (ReaderOf(handle) == nullptr) return kDosInvalidHandle;
    fd = examined.fd;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return DosCodeOf(errno, "");
  size = S_ISREG(st.st_mode) ? st.st_size : 0;
  return 0;
}

int DosTruncate(int handle) {
  if (IsReaderHandle(handle)) return kDosAccessDenied;
  off_t here = lseek(handle, 0, SEEK_CUR);
  if (here < 0 || ftruncate(handle, here) != 0) return DosCodeOf(errno, "");
  return 0;
}

}  // namespace tenvo
