// Handle-based file input and output over Windows file handles.
//
// Files opened for reading only are served through the examined-file cache; other DOS
// handles are slots of a small table of host handles.
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <string>

#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

constexpr int kHandleBase = 5;  // after the five handles DOS opens for every program
// Handles 5 to 36 belong to this table, far below the examined file's reader handles, which start
// at 1 << 24, so the two ranges cannot be confused.
constexpr int kHandleSlots = 32;

HANDLE handles[kHandleSlots];
// Static storage starts out as null handles, while a free slot is marked by INVALID_HANDLE_VALUE.
// The first Adopt fills in that mark, without which it would find no free slot.
bool handles_ready = false;

// An upload its writer still holds open without sharing (a transfer that has not ended) is
// waited for this long, once per file, in steps of the second figure, before it counts as
// unreadable.
constexpr DWORD kInUseWaitMs = 2000;
constexpr DWORD kInUseStepMs = 50;

bool InUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Opens a found file to examine it. One that another program holds without sharing reading is
// tried again for a moment, the first time only: identification and each image probe open it
// in turn, and one wait is enough. One that still cannot be opened is one warning to the
// sysop.
HANDLE OpenToExamine(const std::wstring& host, DWORD access, DWORD flags, DWORD& error) {
  static std::wstring waited_for;
  HANDLE file = CreateFileW(host.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, flags, nullptr);
  error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (InUse(error) && host != waited_for) {
    waited_for = host;
    for (DWORD waited = 0; InUse(error) && waited < kInUseWaitMs; waited += kInUseStepMs) {
      Sleep(kInUseStepMs);
      PollBreak();
      file = CreateFileW(host.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, flags, nullptr);
      error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    }
  }
  if (error != 0) {
    WarnUnreadable(win::FullHostPath(host),
                   InUse(error) ? "in use by another program" : win::HostErrorText(error));
  }
  return file;
}

// A number outside the table and a slot already closed give the same INVALID_HANDLE_VALUE, so
// callers need a single test. Handle 5 is slot 0, handle 36 slot 31.
HANDLE HostOf(int handle) {
  if (handle < kHandleBase || handle >= kHandleBase + kHandleSlots) return INVALID_HANDLE_VALUE;
  return handles[handle - kHandleBase];
}

}  // namespace

int win::AdoptHandle(void* host, int& handle) {
  if (!handles_ready) {
    for (HANDLE& h : handles) h = INVALID_HANDLE_VALUE;
    handles_ready = true;
  }
  for (int slot = 0; slot < kHandleSlots; ++slot) {
    if (handles[slot] == INVALID_HANDLE_VALUE) {
      handles[slot] = host;
      handle = kHandleBase + slot;
      return 0;
    }
  }
  CloseHandle(host);
  return kDosTooManyOpenFiles;
}

namespace {

int Adopt(HANDLE host, int& handle) {
  return win::AdoptHandle(host, handle);
}

// Opens a host file and checks that it is what the access asks for: never a directory, a
// disk file to examine (a pipe or device would block or never end), and nothing marked
// read-only for writing, whoever runs the program. A scratch name is never followed through
// a link. A found file opened to examine it is waited for while another program holds it.
int OpenChecked(const std::wstring& host, DWORD access, bool scratch, HANDLE& file,
                std::int64_t* size = nullptr, bool examine = false) {
  DWORD attributes = GetFileAttributesW(host.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        ((access & GENERIC_WRITE) && (attributes & FILE_ATTRIBUTE_READONLY))) {
      win::NoteHostError(host, ERROR_ACCESS_DENIED);
      return kDosAccessDenied;
    }
  }
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (scratch ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  DWORD error = 0;
  if (examine && !scratch && ExaminedFilesHeld()) {
    file = OpenToExamine(host, access, flags, error);
  } else {
    file = CreateFileW(host.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (file == INVALID_HANDLE_VALUE) {
    win::NoteHostError(host, error);
    return win::DosCodeOf(error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool disk = GetFileType(file) == FILE_TYPE_DISK;
  bool known = GetFileInformationByHandle(file, &info) != 0;
  if (!disk || !known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (scratch && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    return kDosAccessDenied;
  }
  if (size != nullptr) {
    *size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  return 0;
}

// The examined-file cache keeps the host handle as a plain HostFile value; this undoes the cast
// made in DosOpen and DosFileSize.
HANDLE AsHandle(HostFile file) {
  return reinterpret_cast<HANDLE>(file);
}

}  // namespace

// Reads at a given position without relying on the handle's own file pointer, which lets several
// readers share one host handle. Fewer bytes than asked with code 0 means the file ended; an error
// discards the count of what came before.
int HostReadAt(HostFile file, char* out, std::size_t count, std::int64_t position,
               std::size_t& delivered) {
  delivered = 0;
  while (delivered < count) {
    OVERLAPPED at{};
    auto offset = static_cast<std::uint64_t>(position) + delivered;
    // The 64-bit offset is passed in two halves: 0x100000010 becomes OffsetHigh 1 and Offset 0x10.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // ReadFile counts in 32 bits, so a larger request is cut into pieces of at most 1 MiB instead
    // of losing its high bits in the cast.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - delivered, 1 << 20));
    DWORD n = 0;
    if (!ReadFile(AsHandle(file), out + delivered, chunk, &n, &at)) {
      DWORD error = GetLastError();
      // A read with an explicit offset at or past the end reports this error instead of success
      // with 0 bytes.
      if (error == ERROR_HANDLE_EOF) break;
      delivered = 0;
      return win::DosCodeOf(error);
    }
    if (n == 0) break;
    delivered += n;
  }
  return 0;
}

void HostCloseFile(HostFile file) {
  CloseHandle(AsHandle(file));
}

// Asks the host each time, so a file that has grown since its open shows its present size, not the
// size the cache noted.
int HostFileSize(HostFile file, std::int64_t& size) {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(AsHandle(file), &n)) return win::DosCodeOf(GetLastError());
  size = n.QuadPart;
  return 0;
}

int DosCreate(const Str255& name, int& handle) {
  PollBreak();
  // The held file may be the one about to be emptied; dropping it makes a later open read the new
  // contents instead of the cached head. While a reader is open this call changes nothing.
  ForgetExaminedFile();
  std::wstring host;
  int code = win::ResolveName(name, host);
  if (code != 0) return code;
  DWORD attributes = GetFileAttributesW(host.c_str());
  // A read-only file refuses writing for every user.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    win::NoteHostError(host, ERROR_ACCESS_DENIED);
    return kDosAccessDenied;
  }
  // CREATE_ALWAYS empties an existing file. Sharing only reads lets the file be opened for reading
  // meanwhile, but not for a second writer.
  HANDLE file = CreateFileW(host.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    win::NoteHostError(host, error);
    return win::DosCodeOf(error);
  }
  return Adopt(file, handle);
}

FileIdentity win::IdentityOfHandle(void* host) {
  FileIdentity identity;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(host, &info)) {
    identity.known = true;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  return identity;
}

FileIdentity win::IdentityOfPath(const std::wstring& host) {
  HANDLE file = CreateFileW(host.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileIdentity{};
  FileIdentity identity = IdentityOfHandle(file);
  CloseHandle(file);
  return identity;
}

FileIdentity IdentifyFile(const Str255& name) {
  std::wstring host;
  if (win::ResolveName(name, host) != 0) return FileIdentity{};
  return win::IdentityOfPath(host);
}

int DosOpen(const Str255& name, OpenAccess access, int& handle) {
  PollBreak();
  std::wstring host;
  int code = win::ResolveName(name, host);
  if (code != 0) return code;
  bool scratch = IsScratchName(name.View());
  if (access != OpenAccess::kRead) {
    ForgetExaminedFile();
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD rights = access == OpenAccess::kWrite ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
    code = OpenChecked(host, rights, scratch, file);
    return code == 0 ? Adopt(file, handle) : code;
  }
  std::string key = win::WideToUtf8(host);
  if (!IsExamined(key)) {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (ExaminedFileBusy()) {
      // Another examined file is still open: this one gets a plain handle.
      code = OpenChecked(host, GENERIC_READ, scratch, file, nullptr, true);
      return code == 0 ? Adopt(file, handle) : code;
    }
    ForgetExaminedFile();
    std::int64_t size_at_open = 0;
    code = OpenChecked(host, GENERIC_READ, scratch, file, &size_at_open, true);
    if (code != 0) return code;
    BeginExamined(reinterpret_cast<HostFile>(file), key, size_at_open);
  }
  return OpenReader(handle);
}

int DosClose(int handle) {
  if (IsReaderHandle(handle)) return CloseReader(handle);
  HANDLE file = HostOf(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  // The slot is freed before the host close, so the number is invalid from here on even if
  // CloseHandle fails.
  handles[handle - kHandleBase] = INVALID_HANDLE_VALUE;
  return CloseHandle(file) ? 0 : win::DosCodeOf(GetLastError());
}

int DosRead(int handle, void* buffer, std::size_t count, std::size_t& delivered) {
  PollBreak();
  delivered = 0;
  auto* out = static_cast<char*>(buffer);
  if (IsReaderHandle(handle)) return ReadReader(handle, out, count, delivered);
  HANDLE file = HostOf(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  while (delivered < count) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - delivered, 1 << 20));
    DWORD n = 0;
    // Without an OVERLAPPED the read continues from the handle's own position, and the end of the
    // file shows as success with 0 bytes.
    if (!ReadFile(file, out + delivered, chunk, &n, nullptr)) {
      delivered = 0;
      return win::DosCodeOf(GetLastError());
    }
    if (n == 0) break;
    delivered += n;
  }
  return 0;
}

// Writes in pieces of at most 1 MiB: 2.5 MiB takes pieces of 1, 1 and 0.5. A count of 0 writes
// nothing and succeeds. After an error the pieces already written stay in the file.
int DosWrite(int handle, const void* buffer, std::size_t count) {
  if (IsReaderHandle(handle)) return WriteReader(handle);
  HANDLE file = HostOf(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 20));
    DWORD n = 0;
    if (!WriteFile(file, in + done, chunk, &n, nullptr)) return win::DosCodeOf(GetLastError());
    // A successful write of 0 bytes would otherwise repeat this loop forever.
    if (n == 0) return kDosDiskFull;
    done += n;
  }
  return 0;
}

// For a reader handle only its stored position changes; other handles move the host's file
// pointer, which DosRead, DosWrite and DosTruncate then use.
int DosSeek(int handle, std::int64_t position) {
  if (position < 0) return kDosGeneralFailure;
  if (IsReaderHandle(handle)) return SeekReader(handle, position);
  HANDLE file = HostOf(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  LARGE_INTEGER to;
  to.QuadPart = position;
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) ? 0 : win::DosCodeOf(GetLastError());
}

int DosFileSize(int handle, std::int64_t& size) {
  if (IsReaderHandle(handle)) return ReaderFileSize(handle, size);
  HANDLE file = HostOf(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  return HostFileSize(reinterpret_cast<HostFile>(file), size);
}

// Ends the file at the handle's current position, so callers seek there first.
int DosTruncate(int handle) {
  if (IsReaderHandle(handle)) return kDosAccessDenied;
  HANDLE file = HostOf(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  return SetEndOfFile(file) ? 0 : win::DosCodeOf(GetLastError());
}

int DosCommit(int handle) {
  if (IsReaderHandle(handle)) return 0;
  HANDLE file = HostOf(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  return FlushFileBuffers(file) ? 0 : win::DosCodeOf(GetLastError());
}

}  // namespace tenvo
