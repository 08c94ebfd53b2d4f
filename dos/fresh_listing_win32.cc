// The fresh listing of --replace on Windows: a hidden file under a name nobody can guess, in
// the folder of the file the listing's name leads to, with the old listing's owner and group
// from the start. ReplaceFileW puts it in the old one's place and keeps the old one's access
// rules; the old one's attributes (hidden, system, archive) are given back after it. A board
// that holds the listing open without delete sharing (a plain fopen "rb") is waited for.
#define _CRT_RAND_S
#include <stdlib.h>
// The Windows headers after it: rand_s is declared only when _CRT_RAND_S comes first.
#include <aclapi.h>
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <chrono>
#include <string>

#include "base/sysop_report.h"
#include "dos/dos_internal.h"
#include "dos/listing_files.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

constexpr int kMostNames = 100;
constexpr DWORD kPollMilliseconds = 100;

struct Fresh {
  std::wstring name;  // the hidden file, while it is not in place
  std::wstring target;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // the old listing's
  FileIdentity identity;
};

Fresh& Current() {
  static Fresh fresh;
  return fresh;
}

// The file the listing's name leads to, links followed; the name itself when there is none.
std::wstring TargetOf(const std::wstring& host) {
  HANDLE file = CreateFileW(host.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return host;
  wchar_t buffer[1024];
  DWORD n = GetFinalPathNameByHandleW(file, buffer, 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  if (n == 0 || n >= 1024) return host;
  std::wstring final(buffer, n);
  if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) return host;
  if (final.rfind(L"\\\\?\\", 0) == 0) final.erase(0, 4);
  return final;
}

std::wstring FolderOf(const std::wstring& host) {
  std::size_t slash = host.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return host.substr(0, slash);
}

// Gives the fresh file the old listing's owner and group where they differ from its own;
// the old one's access rules come with ReplaceFileW. False when the run may not.
bool GiveOwnerAndGroup(HANDLE fresh, const std::wstring& old) {
  PSID owner = nullptr, group = nullptr, own_owner = nullptr, own_group = nullptr;
  PSECURITY_DESCRIPTOR old_sd = nullptr, own_sd = nullptr;
  SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
  if (GetNamedSecurityInfoW(old.c_str(), SE_FILE_OBJECT, what, &owner, &group, nullptr, nullptr,
                            &old_sd) != ERROR_SUCCESS) {
    return true;  // a file system that keeps no owner
  }
  bool given = true;
  if (GetSecurityInfo(fresh, SE_FILE_OBJECT, what, &own_owner, &own_group, nullptr, nullptr,
                      &own_sd) == ERROR_SUCCESS) {
    SECURITY_INFORMATION differ = 0;
    if (owner != nullptr && own_owner != nullptr && !EqualSid(owner, own_owner)) {
      differ |= OWNER_SECURITY_INFORMATION;
    }
    if (group != nullptr && own_group != nullptr && !EqualSid(group, own_group)) {
      differ |= GROUP_SECURITY_INFORMATION;
    }
    if (differ != 0) {
      given = SetSecurityInfo(fresh, SE_FILE_OBJECT, differ, owner, group, nullptr, nullptr) ==
              ERROR_SUCCESS;
    }
    LocalFree(own_sd);
  }
  LocalFree(old_sd);
  return given;
}

// Whether ReplaceFileW can open the old listing as it does (reading and deleting, sharing
// everything): a board that holds it without delete sharing stands in the way. Asked first,
// so that ReplaceFileW runs only when it can succeed: a failed one may leave a temporary
// file beside the listing, or a handle of its own on the fresh file (Wine does both).
bool OldListingFree(const std::wstring& target) {
  HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | DELETE | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_SHARING_VIOLATION;
  CloseHandle(file);
  return true;
}

// What ReplaceFileW says when a handle of another program stands in its way.
bool InUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

}  // namespace

std::wstring win::UnguessableName() {
  static const wchar_t* const kDigits = L"0123456789abcdef";
  std::wstring name = L"~tenvo-";
  for (int part = 0; part < 4; ++part) {
    unsigned int bits = 0;
    if (rand_s(&bits) != 0) bits = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int i = 0; i < 8; ++i, bits >>= 4) name += kDigits[bits & 0xF];
  }
  return name + L".tmp";
}

int DosCreateFresh(const Str255& name, int& handle) {
  PollBreak();
  ForgetExaminedFile();
  std::wstring host;
  int code = win::ResolveName(name, host);
  if (code != 0) return code;
  DosDiscardFresh();
  Fresh& fresh = Current();
  fresh.target = TargetOf(host);
  fresh.attributes = GetFileAttributesW(fresh.target.c_str());
  std::wstring folder = FolderOf(fresh.target);
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < kMostNames && file == INVALID_HANDLE_VALUE; ++attempt) {
    fresh.name = folder + L"\\" + win::UnguessableName();
    file =
        CreateFileW(fresh.name.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL | WRITE_OWNER,
                    FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) error = GetLastError();
    if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    fresh = Fresh{};
    win::NoteHostError(host, error);
    return win::DosCodeOf(error);
  }
  if (fresh.attributes != INVALID_FILE_ATTRIBUTES && !GiveOwnerAndGroup(file, fresh.target)) {
    CloseHandle(file);
    DosDiscardFresh();
    NoteHostFailure(win::WideToOem(TargetOf(host)),
                    "cannot give the new listing this one's owner and group; left as it was");
    return kDosAccessDenied;
  }
  fresh.identity = win::IdentityOfHandle(file);
  return win::AdoptHandle(file, handle);
}

FileIdentity FreshFileIdentity() {
  return Current().identity;
}

int DosPutFreshInPlace(const Str255& name, int wait_seconds) {
  (void)name;
  PollBreak();
  ForgetExaminedFile();
  win::ForgetFound();
  Fresh& fresh = Current();
  if (fresh.name.empty()) return kDosInvalidHandle;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  for (;;) {
    bool old_there = GetFileAttributesW(fresh.target.c_str()) != INVALID_FILE_ATTRIBUTES;
    DWORD error = ERROR_SHARING_VIOLATION;
    if (!old_there || OldListingFree(fresh.target)) {
      BOOL done = old_there ? ReplaceFileW(fresh.target.c_str(), fresh.name.c_str(), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                            : MoveFileExW(fresh.name.c_str(), fresh.target.c_str(), 0);
      if (done) break;
      error = GetLastError();
    }
    if (!InUse(error)) {
      win::NoteHostError(fresh.target, error);
      return win::DosCodeOf(error);
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      std::string seconds = std::to_string(wait_seconds);
      NoteHostFailure(win::WideToOem(fresh.target),
                      "listing in use by another program (waited " + seconds +
                          (wait_seconds == 1 ? " second" : " seconds") + "); left as it was");
      return kDosAccessDenied;
    }
    PollBreak();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    Sleep(left < kPollMilliseconds ? static_cast<DWORD>(left) + 1 : kPollMilliseconds);
  }
  // The old listing's attributes, its hidden and system bits among them; a new one's else.
  DWORD keep = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD attributes = fresh.attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_ARCHIVE
                                                                 : fresh.attributes & keep;
  SetFileAttributesW(fresh.target.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
  fresh = Fresh{};
  return 0;
}

void DosDiscardFresh() {
  Fresh& fresh = Current();
  if (fresh.name.empty()) return;
  SetFileAttributesW(fresh.name.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(fresh.name.c_str());
  fresh = Fresh{};
}

}  // namespace tenvo
