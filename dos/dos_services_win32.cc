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
#include "base/sysop_report.h"
#include "dos/ascii_case.h"
#include "dos/dos_dates.h"
#include "dos/dos_internal.h"
#include "dos/name_order.h"
#include "dos/wildcard_match.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

// One entry of the host's listing that matches the pattern.
struct FoundFile {
  std::wstring name;
  DWORD attributes = 0;
  FILETIME written = {};
  std::int64_t size = 0;
};

// The search's own state behind SearchState::directory: the matching entries, read once, in
// the order the search returns them.
struct HostSearch {
  std::wstring directory;            // with its trailing "\", or empty for the current directory
  std::vector<FoundFile> files;      // as the host hands them out
  std::vector<std::uint32_t> order;  // the order the search returns them in
  std::size_t next = 0;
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
  delete static_cast<HostSearch*>(search.directory);
  search.directory = nullptr;
}

// The entry as the search returns it: a link or junction is followed, and one that leads
// nowhere is not listed (false).
bool Resolve(const std::wstring& directory, FoundFile& file) {
  if ((file.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  WIN32_FILE_ATTRIBUTE_DATA target;
  if (!GetFileAttributesExW((directory + file.name).c_str(), GetFileExInfoStandard, &target)) {
    return false;
  }
  file.attributes = target.dwFileAttributes;
  file.written = target.ftLastWriteTime;
  file.size = (static_cast<std::int64_t>(target.nFileSizeHigh) << 32) | target.nFileSizeLow;
  return true;
}

void SearchNext(FileEntry& entry) {
  auto* host = static_cast<HostSearch*>(entry.search.directory);
  if (host == nullptr) {
    SetDosError(kDosNoMoreFiles);
    return;
  }
  while (host->next < host->order.size()) {
    FoundFile file = host->files[host->order[host->next++]];
    if (!Resolve(host->directory, file)) continue;
    std::uint8_t dos_attributes = AttributesOf(file.attributes);
    if (!PassesMask(dos_attributes, entry.search.mask)) continue;
    std::string name = win::WideToOem(file.name);
    std::string upper = AsciiUpper(name);
    entry.attributes = dos_attributes;
    entry.size = file.size;
    PackFileTime(file.written, entry.date, entry.time);
    entry.name.Assign(upper);
    entry.host_name.Assign(name);
    entry.host_name_width = name.size();
    win::NoteFound(std::string(entry.search.dos_directory.View()) + upper,
                   host->directory + file.name);
    SetDosError(0);
    return;
  }
  CloseSearch(entry.search);
  SetDosError(kDosNoMoreFiles);
}

// Reads the host's listing once: the entries that match the pattern (or the one entry a
// literal name names: SINGLE), in the search's order.
// Two files the listing would show under one name are one entry to every importer: the sysop
// hears of each such pair once.
void ReadSearch(HANDLE find, WIN32_FIND_DATAW& data, HostSearch& search, const SearchState& state,
                bool single) {
  std::vector<FoundFile>& found = search.files;
  do {
    std::wstring_view wide_name = data.cFileName;
    if (wide_name == L"." || wide_name == L"..") continue;
    if (!single && !MatchesSearch(state, win::WideToOem(wide_name))) continue;
    FoundFile file;
    file.name = data.cFileName;
    file.attributes = data.dwFileAttributes;
    file.written = data.ftLastWriteTime;
    file.size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    found.push_back(std::move(file));
  } while (!single && FindNextFileW(find, &data));
  auto listed = [&](std::size_t i) {
    FoundFile file = found[i];
    return Resolve(search.directory, file) && PassesMask(AttributesOf(file.attributes), state.mask);
  };
  auto about = [&](std::size_t i) {
    std::string shown = win::WideToOem(found[i].name);
    return SearchName{shown, win::WideToUtf8(found[i].name), shown, shown};
  };
  search.order = OrderNames(
      found.size(), [&](std::size_t i) { return win::WideToOem(found[i].name); },
      [&](std::size_t i) { return win::WideToUtf8(found[i].name); },
      [&](std::size_t first, std::size_t second) {
        if (!listed(first) || !listed(second)) return;
        Warn(HostPathForMessage(Str255(std::string(state.dos_directory.View()) +
                                       win::WideToOem(found[second].name))),
             LookAlikeReason(about(second), about(first)));
      });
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
  // A name that names an existing entry is that entry alone, as on every host. A Windows
  // name can hold none of the host's wildcard characters, so a last component that holds
  // one is a pattern.
  WIN32_FIND_DATAW data;
  HANDLE find = INVALID_HANDLE_VALUE;
  bool single = false;
  if (names == SearchNames::kLiteralFirst && !last.empty() &&
      last.find_first_of("*?<>\"|") == std::string_view::npos) {
    find = FindFirstFileExW((host_dir + win::OemToWide(last)).c_str(), FindExInfoBasic, &data,
                            FindExSearchNameMatch, nullptr, 0);
    single = find != INVALID_HANDLE_VALUE;
  }
  // Otherwise the host lists every name and the DOS rules choose: its own matching would also
  // match the short aliases ("*.HTM" would find "page.html").
  if (!single) {
    find = FindFirstFileExW((host_dir + L"*").c_str(), FindExInfoBasic, &data,
                            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  }
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    win::NoteHostError(host_dir + win::OemToWide(last),
                       error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error);
    SetDosError(error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? kDosFileNotFound
                                                                              : kDosPathNotFound);
    return;
  }
  auto* host = new HostSearch;
  host->directory = host_dir;
  entry.search.directory = host;
  SetSearchPattern(last, entry.search);
  entry.search.mask = mask;
  entry.search.dos_directory.Assign(dos_dir);
  entry.search.host_directory = win::WideToUtf8(host_dir);
  ReadSearch(find, data, *host, entry.search, single);
  FindClose(find);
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
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    // A console window shows the report as DOS showed it whatever its own code page (the OEM
    // one, 65001 or another): the text is in the OEM code page, and goes out as its
    // characters. A buffer of its own, so that the report of a fault needs no memory.
    wchar_t wide[1024];
    for (std::size_t done = 0; done < count;) {
      int chunk = static_cast<int>(std::min<std::size_t>(count - done, 1024));
      int n = MultiByteToWideChar(CP_OEMCP, 0, bytes + done, chunk, wide, 1024);
      DWORD written = 0;
      if (n <= 0 || !WriteConsoleW(out, wide, static_cast<DWORD>(n), &written, nullptr)) return;
      done += static_cast<std::size_t>(chunk);
    }
    return;
  }
  // Redirected to a file or a pipe: the exact bytes.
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

void ConsoleTextIsHosts(bool hosts) {
  (void)hosts;  // the host's own text is in the OEM code page too, and goes out alike
}

void DosTerminate(int code) {
  ExitProcess(static_cast<UINT>(code & 0xFF));
}

}  // namespace tenvo
