// The run's private scratch folder on Windows: a new directory under the user's temp folder,
// where every child program runs and the description files appear, removed with everything in
// it at the end of the run. Without one (the unit tests) the scratch files are those of the
// current directory.
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <cstdint>
#include <string>
#include <vector>

#include "base/sysop_report.h"
#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

std::wstring scratch_folder;  // with no trailing "\"; empty until it is made
// The folder beside it for the links that hand a child its archive, made at the first one;
// the link there now, if any.
std::wstring link_folder;
std::wstring child_link;
// Links that had not gone after their child had run: another program (another run's
// extractor or its hold of the upload, a caller's download) held the file they name. One that
// shares no deletion keeps the link from being removed; one that shares it keeps a removed
// link's name until it closes the file (unless the host takes names away at once, as Windows
// 10 does on NTFS). Each keeps the folder it is in, so that no later link lies beside it, and
// is tried again after every later child and at the end of the run. A try opens the link for
// deletion, and while it is open so no other program can open the file without sharing its
// deletion (an extractor's fopen would fail): a link whose removal has been asked for is only
// looked at.
struct StuckLink {
  std::wstring folder;
  std::wstring link;
  bool asked = false;  // its removal was asked for: only the name is left, until the file closes
};
std::vector<StuckLink> stuck_links;
// How long the end of the run waits for those programs to let their files go, and how often
// it looks.
constexpr DWORD kStuckLinkWaitMs = 5000;
constexpr DWORD kStuckLinkStepMs = 50;

std::wstring TempBase() {
  wchar_t buf[MAX_PATH + 1];
  // GetTempPath2W (Windows 11) gives a system process its own folder; GetTempPathW is the
  // same for a user's process.
  using TempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto temp_path2 = kernel == nullptr ? nullptr
                                      : reinterpret_cast<TempPath2>(reinterpret_cast<void*>(
                                            GetProcAddress(kernel, "GetTempPath2W")));
  DWORD n = temp_path2 != nullptr ? temp_path2(MAX_PATH + 1, buf) : 0;
  if (n == 0 || n > MAX_PATH) n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return {};
  std::wstring base(buf, n);
  while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  return base;
}

// Counts entries and bytes below a folder, never following a reparse point; false once either
// is over the bound or the tree is deeper than any description needs. Each folder's entries
// are all counted before any of its folders is entered, so a folder of a hundred thousand is
// over the bound after one listing of it.
bool WithinBound(const std::wstring& folder, int depth, std::size_t& entries, std::int64_t& bytes) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return true;
  std::vector<std::wstring> folders;
  bool within = true;
  do {
    std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    ++entries;
    bytes += (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (entries > kScratchEntryLimit || bytes > kScratchByteLimit) {
      within = false;
    } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
               (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      folders.emplace_back(name);
    }
  } while (within && FindNextFileW(find, &data));
  FindClose(find);
  if (within && !folders.empty() && depth >= 64) within = false;
  for (std::size_t i = 0; within && i < folders.size(); ++i) {
    within = WithinBound(folder + L"\\" + folders[i], depth + 1, entries, bytes);
  }
  return within;
}

// Makes a new folder "tenvo.XXXXXX" in BASE, held for the run: 0, or the host's error.
DWORD NewFolder(const std::wstring& base, std::wstring& made) {
  DWORD error = ERROR_PATH_NOT_FOUND;
  DWORD seed = GetCurrentProcessId() ^ static_cast<DWORD>(GetTickCount64());
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    wsprintfW(suffix, L"%06lx", static_cast<unsigned long>((seed + attempt * 7919u) & 0xFFFFFF));
    std::wstring folder = base + L"\\tenvo." + suffix;
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      if (win::HoldRunFolder(folder)) {
        made = folder;
        return 0;
      }
      // Another run took the new folder for a leftover and is removing it: another name.
      RemoveDirectoryW(folder.c_str());
      error = ERROR_ALREADY_EXISTS;
      continue;
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  return error;
}

// Removes one of the run's folders with what it holds; a folder that cannot go is one
// warning, naming it.
void RemoveRunFolder(const std::wstring& folder) {
  win::ReleaseRunFolder(folder);
  if (win::RemoveScratchEntry(folder)) return;
  Warn(win::FullHostPath(folder),
       "cannot be removed yet: another program holds a file in it; the next run removes it");
}

bool NameGone(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Removes a link, through its own handle, read-only or not, without changing the file it
// shares; true once its name is gone. ASKED tells whether its removal has been asked for.
bool RemoveLink(const std::wstring& link, bool& asked) {
  if (!asked) asked = win::RemoveScratchEntry(link);
  return NameGone(link);
}

// Removes the links that had not gone before, each with its folder; true when none is left.
bool RemoveStuckLinks() {
  std::erase_if(stuck_links, [](StuckLink& stuck) {
    if (!RemoveLink(stuck.link, stuck.asked)) return false;
    RemoveRunFolder(stuck.folder);
    return true;
  });
  return stuck_links.empty();
}

}  // namespace

namespace win {

std::wstring LinkForChild(const std::wstring& name, const std::wstring& target) {
  RemoveLinkForChild();
  if (scratch_folder.empty() || name.empty() || name == L"." || name == L".." ||
      name.find_first_of(L"\\/:") != std::wstring::npos) {
    return {};
  }
  // Beside the scratch folder, so on the same volume as it; a failure leaves the archive to
  // go under its own path.
  if (link_folder.empty() &&
      NewFolder(scratch_folder.substr(0, scratch_folder.rfind(L'\\')), link_folder) != 0) {
    return {};
  }
  std::wstring path = link_folder + L"\\" + name;
  if (!CreateHardLinkW(path.c_str(), target.c_str(), nullptr)) return {};
  child_link = path;
  return path;
}

void RemoveLinkForChild() {
  if (!child_link.empty()) {
    bool asked = false;
    if (!RemoveLink(child_link, asked)) {
      // The next link gets a folder of its own.
      stuck_links.push_back({link_folder, child_link, asked});
      link_folder.clear();
    }
    child_link.clear();
  }
  if (!stuck_links.empty()) RemoveStuckLinks();
}

const std::wstring& ScratchFolder() {
  return scratch_folder;
}

std::wstring InScratchFolder(const std::wstring& name) {
  return scratch_folder.empty() ? name : scratch_folder + L"\\" + name;
}

bool ScratchFolderOverBound() {
  if (scratch_folder.empty()) return false;
  std::size_t entries = 0;
  std::int64_t bytes = 0;
  return !WithinBound(scratch_folder, 0, entries, bytes);
}

}  // namespace win

Str255 MakeScratchFolder() {
  if (!scratch_folder.empty()) return Str255();
  std::wstring base = TempBase();
  std::wstring tried = base + L"\\tenvo.*";
  DWORD error = ERROR_PATH_NOT_FOUND;
  if (!base.empty()) {
    // What runs that have ended could not remove goes first.
    win::RemoveLeftoversOfEndedRuns(base);
    error = NewFolder(base, scratch_folder);
    if (error == 0) return Str255();
  }
  return Str255(win::WideToOem(tried)) +
         ": cannot make the scratch folder: " + Str255(win::HostErrorText(error));
}

void EmptyScratchFolder() {
  if (scratch_folder.empty()) return;
  ForgetExaminedFile();
  for (const std::wstring& name : win::FolderEntries(scratch_folder)) {
    win::RemoveScratchEntry(scratch_folder + L"\\" + name);
  }
}

std::string ScratchBaseForMessage() {
  return "the temporary folder " + win::WideToOem(TempBase());
}

bool ScratchRoomFor(std::int64_t size) {
  ULARGE_INTEGER free_to_caller;
  if (scratch_folder.empty() ||
      !GetDiskFreeSpaceExW((scratch_folder + L"\\").c_str(), &free_to_caller, nullptr, nullptr)) {
    return true;
  }
  // A file takes whole clusters; 4 KiB is the common one, and what a small file needs at most
  // beyond its bytes.
  constexpr std::uint64_t kCluster = 4096;
  std::uint64_t need =
      size <= 0 ? 0 : (static_cast<std::uint64_t>(size) + kCluster - 1) / kCluster * kCluster;
  return free_to_caller.QuadPart >= need;
}

std::string ScratchFreeText() {
  ULARGE_INTEGER free_to_caller;
  if (scratch_folder.empty() ||
      !GetDiskFreeSpaceExW((scratch_folder + L"\\").c_str(), &free_to_caller, nullptr, nullptr)) {
    return "free space unknown";
  }
  return std::to_string(free_to_caller.QuadPart) + " bytes free";
}

void RemoveScratchFolder() {
  if (scratch_folder.empty()) return;
  RemoveRunFolder(scratch_folder);
  win::RemoveLinkForChild();
  // A program that still holds a linked file, such as another run's extractor reading the
  // same upload, is given a moment to let it go; a folder whose link stays is named.
  for (DWORD waited = 0; !RemoveStuckLinks() && waited < kStuckLinkWaitMs;
       waited += kStuckLinkStepMs) {
    Sleep(kStuckLinkStepMs);
  }
  for (const StuckLink& stuck : stuck_links) RemoveRunFolder(stuck.folder);
  if (!link_folder.empty()) RemoveRunFolder(link_folder);
  scratch_folder.clear();
  link_folder.clear();
  child_link.clear();
  stuck_links.clear();
}

}  // namespace tenvo
