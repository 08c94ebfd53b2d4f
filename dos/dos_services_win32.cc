// The DOS services over Windows.
//
// The interface declares a service named GetCurrentDirectory, and <windows.h> defines a
// macro of that name: the interface comes first, the macro is undone right after the host
// header, and the host's own function is called by its W name.
// clang-format off
#include "dos/dos_services.h"

#include <windows.h>
#undef GetCurrentDirectory
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/io_error.h"
#include "dos/ascii_case.h"
#include "dos/dos_dates.h"
#include "dos/dos_internal.h"
#include "dos/wildcard_match.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

// The search's own state behind SearchState::directory: the host search and the entry it
// gave at the start, not yet returned.
struct HostSearch {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data;
  bool pending = false;
  // The host found the one entry a literal name names: that is the search's only match.
  bool single = false;
  std::wstring directory;  // with its trailing "\", or empty for the current directory
};

std::uint8_t AttributesOf(DWORD host) {
  return static_cast<std::uint8_t>(
      host & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive));
}

void PackFileTime(const FILETIME& written, std::uint16_t& date, std::uint16_t& time_of_day) {
  SYSTEMTIME utc, local;
  bool known = FileTimeToSystemTime(&written, &utc) &&
               SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  DateTimeParts parts;
  if (known) {
    parts.year = local.wYear;
    parts.month = local.wMonth;
    parts.day = local.wDay;
    parts.hour = local.wHour;
    parts.minute = local.wMinute;
    parts.second = local.wSecond;
  }
  PackDateTime(parts, known, date, time_of_day);
}

// True when the file has a hard link besides this name.
bool HasOtherNames(const std::wstring& host) {
  HANDLE file = CreateFileW(
      host.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool linked = GetFileInformationByHandle(file, &info) != 0 && info.nNumberOfLinks > 1;
  CloseHandle(file);
  return linked;
}

void CloseSearch(SearchState& search) {
  auto* host = static_cast<HostSearch*>(search.directory);
  if (host == nullptr) return;
  if (host->find != INVALID_HANDLE_VALUE) FindClose(host->find);
  delete host;
  search.directory = nullptr;
}

void SearchNext(FileEntry& entry) {
  auto* host = static_cast<HostSearch*>(entry.search.directory);
  if (host == nullptr) {
    SetDosError(kDosNoMoreFiles);
    return;
  }
  for (;;) {
    if (host->pending) {
      host->pending = false;
    } else if (host->single || !FindNextFileW(host->find, &host->data)) {
      break;
    }
    const WIN32_FIND_DATAW& data = host->data;
    std::wstring_view wide_name = data.cFileName;
    if (wide_name == L"." || wide_name == L"..") continue;
    std::string name = win::WideToOem(wide_name);
    if (!host->single && !MatchesSearch(entry.search, name)) continue;
    std::wstring host_path = host->directory + data.cFileName;
    DWORD attributes = data.dwFileAttributes;
    FILETIME written = data.ftLastWriteTime;
    std::int64_t size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A link or junction is followed; one that leads nowhere is not listed.
      WIN32_FILE_ATTRIBUTE_DATA target;
      if (!GetFileAttributesExW(host_path.c_str(), GetFileExInfoStandard, &target)) continue;
      attributes = target.dwFileAttributes;
      written = target.ftLastWriteTime;
      size = (static_cast<std::int64_t>(target.nFileSizeHigh) << 32) | target.nFileSizeLow;
    }
    std::uint8_t dos_attributes = AttributesOf(attributes);
    if (!PassesMask(dos_attributes, entry.search.mask)) continue;
    std::string upper = AsciiUpper(name);
    entry.attributes = dos_attributes;
    entry.size = size;
    PackFileTime(written, entry.date, entry.time);
    entry.name.Assign(upper);
    entry.host_name.Assign(name);
    win::NoteFound(std::string(entry.search.dos_directory.View()) + upper, host_path);
    SetDosError(0);
    return;
  }
  CloseSearch(entry.search);
  SetDosError(kDosNoMoreFiles);
}

}  // namespace

void FindFirstEntry(std::string_view pattern, std::uint8_t mask, FileEntry& entry,
                    SearchNames names) {
  PollBreak();
  ForgetExaminedFile();
  CloseSearch(entry.search);
  std::string_view text = pattern;
  std::size_t sep = text.find_last_of("\\/:");
  std::string_view dos_dir =
      sep == std::string_view::npos ? std::string_view() : text.substr(0, sep + 1);
  std::string_view last = sep == std::string_view::npos ? text : text.substr(sep + 1);
  std::wstring host_dir;
  if (!dos_dir.empty()) {
    int code = win::ToHostPath(dos_dir, host_dir);
    if (code != 0) {
      SetDosError(code);
      return;
    }
  }
  auto* host = new HostSearch;
  host->directory = host_dir;
  // A name that names an existing entry is that entry alone, as on every host. A Windows
  // name can hold none of the host's wildcard characters, so a last component that holds
  // one is a pattern.
  if (names == SearchNames::kLiteralFirst && !last.empty() &&
      last.find_first_of("*?<>\"|") == std::string_view::npos) {
    host->find = FindFirstFileExW((host_dir + win::OemToWide(last)).c_str(), FindExInfoBasic,
                                  &host->data, FindExSearchNameMatch, nullptr, 0);
    host->single = host->find != INVALID_HANDLE_VALUE;
  }
  // Otherwise the host lists every name and the DOS rules choose: its own matching would also
  // match the short aliases ("*.HTM" would find "page.html").
  if (!host->single) {
    host->find = FindFirstFileExW((host_dir + L"*").c_str(), FindExInfoBasic, &host->data,
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  }
  if (host->find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    win::NoteHostError(host_dir + win::OemToWide(last),
                       error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error);
    delete host;
    SetDosError(error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? kDosFileNotFound
                                                                              : kDosPathNotFound);
    return;
  }
  host->pending = true;
  entry.search.directory = host;
  SetSearchPattern(last, entry.search);
  entry.search.mask = mask;
  entry.search.dos_directory.Assign(dos_dir);
  entry.search.host_directory = win::WideToUtf8(host_dir);
  SearchNext(entry);
  if (DosErrorCode() == kDosNoMoreFiles) {
    win::NoteHostError(host_dir + win::OemToWide(last), ERROR_FILE_NOT_FOUND);
    SetDosError(kDosFileNotFound);
  }
}

void FindNextEntry(FileEntry& entry) {
  PollBreak();
  ForgetExaminedFile();
  SearchNext(entry);
}

std::uint8_t GetAttributes(const Str255& name) {
  PollBreak();
  std::wstring host;
  int code = win::ResolveName(name, host);
  if (code != 0) {
    SetDosError(code);
    return 0;
  }
  DWORD attributes = GetFileAttributesW(host.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    SetDosError(win::DosCodeOf(GetLastError()));
    return 0;
  }
  if (IsScratchName(name.View()) &&
      (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    // A scratch name that is a link, a junction or a directory could make the program read or
    // change something elsewhere, or stop every later extraction: it goes, and the name is
    // absent.
    ForgetExaminedFile();
    win::RemoveScratchEntry(host);
    SetDosError(kDosFileNotFound);
    return 0;
  }
  if (IsScratchName(name.View()) && HasOtherNames(host)) {
    // A file of more than one name is also a file elsewhere (an archive's hard link to the
    // listing or another of the sysop's files): this name goes, the file is never read.
    ForgetExaminedFile();
    win::RemoveScratchEntry(host);
    SetDosError(kDosFileNotFound);
    return 0;
  }
  SetDosError(0);
  return AttributesOf(attributes);
}

void SetAttributes(const Str255& name, std::uint8_t attributes) {
  PollBreak();
  ForgetExaminedFile();
  std::wstring host;
  int code = win::ResolveName(name, host);
  if (code != 0) {
    SetDosError(code);
    return;
  }
  DWORD now = GetFileAttributesW(host.c_str());
  if (now == INVALID_FILE_ATTRIBUTES) {
    SetDosError(win::DosCodeOf(GetLastError()));
    return;
  }
  if (now & FILE_ATTRIBUTE_REPARSE_POINT) {  // never follows a link
    SetDosError(kDosAccessDenied);
    return;
  }
  // A scratch file is cleared only to be removed, and its removal ignores the attribute:
  // the attribute is the file's, shared by every hard link of it, so it stays as it is.
  if (IsScratchName(name.View()) && (attributes & kAttrReadOnly) == 0) {
    SetDosError(0);
    return;
  }
  DWORD wanted = (attributes & kAttrReadOnly)
                     ? (now | FILE_ATTRIBUTE_READONLY)
                     : (now & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  wanted &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  SetDosError(SetFileAttributesW(host.c_str(), wanted) ? 0 : win::DosCodeOf(GetLastError()));
}

void EraseFile(const Str255& name) {
  PollBreak();
  ForgetExaminedFile();
  std::wstring host;
  int code = win::ResolveName(name, host);
  if (code != 0) {
    SetIoError(code);
    return;
  }
  win::ForgetFoundIf(host);
  DWORD attributes = GetFileAttributesW(host.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    SetIoError(win::DosCodeOf(GetLastError()));
    return;
  }
  if (IsScratchName(name.View())) {
    // The scratch names are the program's: an entry of any kind goes, and one that cannot be
    // removed costs that file its description, never the run.
    win::RemoveScratchEntry(host);
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    SetIoError(kDosAccessDenied);
    return;
  }
  if (!DeleteFileW(host.c_str())) SetIoError(win::DosCodeOf(GetLastError()));
}

bool RemoveScratchEntries(std::string_view name) {
  PollBreak();
  ForgetExaminedFile();
  // Windows names ignore letter case, so the name's one entry is every case variant of it.
  return win::RemoveScratchEntry(win::InScratchFolder(win::OemToWide(name)));
}

int CurrentDrive() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
  if (n >= 2 && buf[1] == L':') {
    wchar_t letter = buf[0];
    if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - 32);
    if (letter >= L'A' && letter <= L'Z') return letter - L'A';
  }
  return 2;
}

bool GetCurrentDirectory(int drive, Str255& directory) {
  if (drive == 0) drive = CurrentDrive() + 1;
  if (drive < 1 || drive > 26 || (GetLogicalDrives() & (1u << (drive - 1))) == 0) return false;
  // Each drive's current directory is the process's own, kept in the environment as "=D:".
  wchar_t buf[MAX_PATH];
  std::wstring path;
  if (drive == CurrentDrive() + 1) {
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
    if (n == 0 || n >= MAX_PATH) return false;
    path.assign(buf, n);
  } else {
    wchar_t drive_root[] = {static_cast<wchar_t>(L'A' + drive - 1), L':', L'\0'};
    DWORD n = GetFullPathNameW(drive_root, MAX_PATH, buf, nullptr);
    if (n == 0 || n >= MAX_PATH) return false;
    path.assign(buf, n);
  }
  std::string dos = AsciiUpper(win::WideToOem(path));  // "D:\X\Y", or "D:\" for the root
  if (dos.size() < 2 || dos[1] != ':') return false;
  while (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
  directory.Assign(std::string_view(dos).substr(dos.size() >= 3 ? 3 : dos.size()));
  return true;
}

Str255 GetEnvValue(std::string_view name) {
  std::wstring key = win::OemToWide(AsciiUpper(name.substr(0, 31)));
  wchar_t buf[1024];
  DWORD n = GetEnvironmentVariableW(key.c_str(), buf, 1024);
  if (n == 0 || n >= 1024) return Str255();
  return Str255(win::WideToOem(std::wstring_view(buf, n)));
}

Str255 UnsupportedPathReason(const Str255& argument) {
  std::string_view text = argument.View();
  if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
    return Str255("UNC paths are not supported; map a drive letter to the share.");
  }
  return Str255();
}

const HostHelpTexts& HelpTextsOfHost() {
  // cmd.exe hands wildcards on as typed: no quotes are needed but around blanks, and then
  // double ones, since single quotes would be part of the name.
  static const HostHelpTexts texts{
      "C:\\files\\uploads",
      {"specification with DOS wildcards (C:\\files\\uploads\\*.zip, needing no quotes;",
       "in double quotes when it holds blanks: \"C:\\my files\\*.zip\")."},
      "/?"};
  return texts;
}

bool AsksForHostHelp(const Str255& argument) {
  // "/?" as every Windows program takes it; arguments arrive in DOS form, with "\" for "/".
  return argument == "\\?";
}

void SetArguments(int argc, char** argv) {
  // Critical-error dialogs ("Abort, Retry, Fail") and fault dialogs never appear.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  std::vector<std::string> arguments;
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  arguments.push_back(win::WideToOem(self));
  // The host's own UTF-16 command line, not the bytes the C run-time made of it.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 1; i < count; ++i) arguments.push_back(win::WideToOem(wide[i]));
    LocalFree(wide);
  } else {
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  }
  for (std::string& argument : arguments) {
    for (char& c : argument) {
      if (c == '/') c = '\\';
    }
  }
  StoreArguments(std::move(arguments));
}

void ConsoleWrite(const char* bytes, std::size_t count) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::size_t done = 0;
  while (done < count) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(out, bytes + done, chunk, &written, nullptr) || written == 0) {
      return;  // a closed pipe or a full disk behind a redirection: the text is dropped
    }
    done += written;
  }
}

void SysopWrite(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  DWORD written = 0;
  // A failed write is dropped, as on the console.
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

namespace {

std::wstring FullHostPath(const std::wstring& wide) {
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

}  // namespace

std::string HostPathForMessage(const Str255& dos_path) {
  return WholePathForMessage(dos_path.View());
}

std::string WholePathForMessage(std::string_view dos_path) {
  // A DOS path already is a host path here; made absolute, it names the file to edit.
  return win::WideToOem(FullHostPath(win::OemToWide(dos_path)));
}

std::string FoundPathForMessage(const FileEntry& entry) {
  std::wstring host = win::FoundHostPath();
  if (host.empty()) {
    return WholePathForMessage(std::string(entry.search.dos_directory.View()) +
                               entry.host_name.ToStd());
  }
  return win::WideToOem(FullHostPath(host));
}

std::size_t ShownLength(std::string_view host_name) {
  return host_name.size();  // already in the OEM code page, a byte a character
}

bool ConsoleIsUtf8() {
  return GetConsoleOutputCP() == CP_UTF8;
}

void DosTerminate(int code) {
  ExitProcess(static_cast<UINT>(code & 0xFF));
}

}  // namespace tenvo
