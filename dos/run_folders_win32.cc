// The folders a run makes for itself under the user's temp folder ("tenvo.XXXXXX"): held
// open while the run lives, so that a later run can tell the folders of runs that have ended,
// and remove what those left behind.
//
// Windows removes no name of a file that another program holds open without sharing
// deletion, and renames none either: a link to an upload that another run's extractor (or
// the board) is reading cannot go until that program lets the file go. What the run cannot
// remove by its end stays behind, and the next run takes it.
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_services.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

// The run's own folders and the handles that hold them.
std::vector<std::pair<std::wstring, HANDLE>> held;

// A folder's last change must lie this far back before a later run removes it: a run of an
// earlier version of the program holds no handle on its folders, and changes them at every
// archive.
constexpr ULONGLONG kLeftoverQuietMinutes = 10;
// At most this many leftovers go at one start, so that a temp folder full of them costs one
// run no more than a moment.
constexpr std::size_t kMostLeftoversPerRun = 64;

// "tenvo." and six hexadecimal digits, the names NewFolder makes.
bool IsRunFolderName(std::wstring_view name) {
  constexpr std::wstring_view kStart = L"tenvo.";
  if (name.size() != kStart.size() + 6 || name.substr(0, kStart.size()) != kStart) return false;
  for (wchar_t c : name.substr(kStart.size())) {
    bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
    if (!hex) return false;
  }
  return true;
}

ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Whether the folder has been quiet long enough, by its own last change (a folder's entry
// in its parent may show an older one).
bool QuietLongEnough(const std::wstring& folder) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data)) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  constexpr ULONGLONG kTicksPerMinute = 60ull * 10 * 1000 * 1000;  // 100 ns each
  ULONGLONG changed = Ticks(data.ftLastWriteTime);
  return Ticks(now) > changed && Ticks(now) - changed >= kLeftoverQuietMinutes * kTicksPerMinute;
}

}  // namespace

namespace win {

std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name);
  } while (names.size() <= kScratchEntryLimit && FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

bool HoldRunFolder(const std::wstring& folder) {
  // Reading the folder's list is a use that sharing rules govern, and no deletion is shared:
  // while this handle is open, no other run can open the folder to remove it. The run's own
  // removal of the entries inside is not hindered, nor a child working in it.
  HANDLE handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    return false;
  }
  held.emplace_back(folder, handle);
  return true;
}

void ReleaseRunFolder(const std::wstring& folder) {
  for (auto it = held.begin(); it != held.end(); ++it) {
    if (it->first == folder) {
      CloseHandle(it->second);
      held.erase(it);
      return;
    }
  }
}

void RemoveLeftoversOfEndedRuns(const std::wstring& base) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW((base + L"\\tenvo.*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> ended;
  do {
    // Only a real folder of the run's name: a link of that name is no run's, and is never
    // followed.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        !IsRunFolderName(data.cFileName)) {
      continue;
    }
    std::wstring folder = base + L"\\" + data.cFileName;
    if (QuietLongEnough(folder)) ended.push_back(std::move(folder));
  } while (ended.size() < kMostLeftoversPerRun && FindNextFileW(find, &data));
  FindClose(find);
  for (const std::wstring& folder : ended) {
    // Opening it for deletion fails while its run holds it; while it is open so, no run can
    // begin to hold it, and what it holds goes. The folder itself goes once that handle is
    // closed (a host may keep a folder whose deletion is asked for through one handle while
    // another is open).
    HANDLE handle =
        CreateFileW(folder.c_str(), DELETE | FILE_LIST_DIRECTORY,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    for (const std::wstring& name : FolderEntries(folder))
      RemoveScratchEntry(folder + L"\\" + name);
    CloseHandle(handle);
    RemoveScratchEntry(folder);
  }
}

}  // namespace win
}  // namespace tenvo
