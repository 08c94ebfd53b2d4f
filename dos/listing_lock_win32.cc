// One writer at a time for a listing, over Windows file locks.
//
// The lock is LockFileEx on one byte of the listing far beyond any end it will have: Windows
// locks are binding on reads and writes of the range they cover, so a lock on the text itself
// would stop the board reading the listing and this run writing it. The handle that holds it
// shares reading, writing and deleting with everyone, so that a board, this run's own opens
// and another run's ReplaceFileW all still work; the host lets it go when the process ends.
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <chrono>
#include <string>

#include "dos/dos_internal.h"
#include "dos/listing_files.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

constexpr DWORD kPollMilliseconds = 50;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Held {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool made = false;
  std::wstring host;
};

Held& Current() {
  static Held held;
  return held;
}

bool LockByte(HANDLE file) {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFEu;
  at.OffsetHigh = 0x7FFFFFFFu;
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

std::wstring FolderOf(const std::wstring& host) {
  std::size_t slash = host.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return host.substr(0, slash);
}

// Makes the missing listing as a hidden file that is locked before it gets the listing's
// name, and renames it in without replacing anything: 1 when made, 0 when another run made
// one first, -1 when it cannot be made here.
int MakeLocked(const std::wstring& host, HANDLE& file) {
  std::wstring hidden = FolderOf(host) + L"\\" + win::UnguessableName();
  file = CreateFileW(hidden.c_str(), GENERIC_READ, kShareAll, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  LockByte(file);  // a file nobody else has: it cannot be busy
  if (MoveFileExW(hidden.c_str(), host.c_str(), 0)) {
    SetFileAttributesW(host.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    return 1;
  }
  DWORD error = GetLastError();
  CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  DeleteFileW(hidden.c_str());
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? 0 : -1;
}

}  // namespace

ListingLock LockListing(const Str255& name, int wait_seconds) {
  std::wstring host;
  if (win::ResolveName(name, host) != 0) return ListingLock::kNoLock;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  for (;;) {
    PollBreak();
    bool in_use = false;
    HANDLE file = CreateFileW(host.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) {
        int made = MakeLocked(host, file);
        if (made < 0) return ListingLock::kNoLock;
        if (made == 0) continue;  // another run made it first: that one is locked now
        Current() = Held{file, true, host};
        return ListingLock::kMade;
      }
      if (error != ERROR_SHARING_VIOLATION) return ListingLock::kNoLock;
      in_use = true;  // a program holds it open and shares nothing: wait for it
    } else {
      DWORD attributes = GetFileAttributesW(host.c_str());
      if (GetFileType(file) != FILE_TYPE_DISK ||
          (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(file);
        return ListingLock::kNoLock;
      }
      if (LockByte(file)) {
        // A --replace run may have put a new listing in its place while this run waited:
        // that one is the listing now.
        if (win::IdentityOfHandle(file) == win::IdentityOfPath(host)) {
          Current() = Held{file, false, host};
          return ListingLock::kHeld;
        }
        CloseHandle(file);
        continue;
      }
      DWORD error = GetLastError();
      CloseHandle(file);
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return ListingLock::kNoLock;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return in_use ? ListingLock::kInUse : ListingLock::kBusy;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    Sleep(left < kPollMilliseconds ? static_cast<DWORD>(left) + 1 : kPollMilliseconds);
  }
}

void RemoveListingMadeByLock() {
  Held& held = Current();
  if (!held.made || held.file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size;
  if (win::IdentityOfHandle(held.file) == win::IdentityOfPath(held.host) &&
      GetFileSizeEx(held.file, &size) && size.QuadPart == 0) {
    DeleteFileW(held.host.c_str());
  }
  held.made = false;
}

}  // namespace tenvo
