// Mapping of DOS paths onto Windows host paths, inside the DOS services only. Windows paths
// already are DOS paths; only the text changes, from the console's OEM code page to UTF-16.
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <string>

#include "base/sysop_report.h"
#include "dos/ascii_case.h"
#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/wildcard_match.h"
#include "dos/win32_internal.h"

namespace tenvo::win {
namespace {

struct FoundEntry {
  std::string dos;
  std::wstring host;
};

FoundEntry& LastFound() {
  static FoundEntry found;
  return found;
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

}  // namespace

std::wstring OemToWide(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string WideToOem(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  // One character at a time, so that each one the code page cannot show is one "_", a pair
  // of surrogates included.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t units = (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
    char bytes[8];
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data() + i,
                                static_cast<int>(units), bytes, sizeof bytes, "_", &lossy);
    if (n <= 0 || lossy) {
      out += '_';
    } else {
      out.append(bytes, static_cast<std::size_t>(n));
    }
    i += units;
  }
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

int ToHostPath(std::string_view dos_path, std::wstring& host_path) {
  std::string dos(dos_path.substr(0, 255));
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  const FoundEntry& found = LastFound();
  if (!found.dos.empty() && FoldedEqual(dos, found.dos)) {
    host_path = found.host;
    return 0;
  }
  // "\\server\share" is no DOS path, and neither is "C:\\server\share" that a drive made of
  // it; an empty component anywhere else names nothing either.
  std::string_view rest = dos;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  if (rest.find("\\\\") != std::string_view::npos) return kDosPathNotFound;
  host_path = OemToWide(dos);
  return 0;
}

void NoteFound(std::string_view dos_path, const std::wstring& host_path) {
  FoundEntry& found = LastFound();
  found.dos.assign(dos_path.substr(0, 255));
  found.host = host_path;
}

std::string HostErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = n > 0 && text != nullptr ? std::wstring(text, n) : L"";
  if (text != nullptr) LocalFree(text);
  // The host's sentence without its line end and final full stop, as on POSIX.
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                             reason.back() == L' ' || reason.back() == L'.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = L"error " + std::to_wstring(error);
  return WideToOem(reason);
}

std::string FullHostPath(const std::wstring& host_path) {
  std::wstring full = host_path;
  DWORD size = GetFullPathNameW(host_path.c_str(), 0, nullptr, nullptr);
  if (size > 0) {
    full.assign(size, L'\0');
    size = GetFullPathNameW(host_path.c_str(), size, full.data(), nullptr);
    full.resize(size);
  }
  return WideToOem(full);
}

void NoteHostError(const std::wstring& host_path, unsigned long error) {
  if (error == 0 || host_path.empty()) return;
  NoteHostFailure(FullHostPath(host_path), HostErrorText(error));
}

void ForgetFound() {
  LastFound().dos.clear();
}

std::wstring FoundHostPath() {
  const FoundEntry& found = LastFound();
  return found.dos.empty() ? std::wstring() : found.host;
}

void ForgetFoundIf(const std::wstring& host_path) {
  FoundEntry& found = LastFound();
  if (_wcsicmp(found.host.c_str(), host_path.c_str()) == 0) found.dos.clear();
}

int DosCodeOf(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
      return kDosFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:
      return kDosPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kDosTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kDosAccessDenied;
    case ERROR_INVALID_HANDLE:
      return kDosInvalidHandle;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDosDiskFull;
    case ERROR_WRITE_PROTECT:
      return kDosWriteProtected;
    default:
      return kDosGeneralFailure;
  }
}

int ResolveName(const Str255& name, std::wstring& host) {
  if (HasWildcard(name.View())) return kDosPathNotFound;
  if (name.Empty()) return kDosFileNotFound;
  // A scratch name is an entry of the run's scratch folder, never of the current directory.
  if (IsScratchName(name.View()) && !ScratchFolder().empty()) {
    host = InScratchFolder(OemToWide(name.View()));
    return 0;
  }
  return ToHostPath(name.View(), host);
}

bool RemoveScratchEntry(const std::wstring& host) {
  DWORD attributes = GetFileAttributesW(host.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A link or junction is removed itself; only a real directory is emptied first.
  if (directory && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((host + L"\\*").c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        RemoveScratchEntry(host + L"\\" + data.cFileName);
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
  }
  // The name goes through a handle of the entry itself, never of what a link names. The
  // read-only attribute belongs to the file, shared by all its hard links: it is ignored
  // where the host can, and otherwise cleared for the removal and given back to the file
  // through the handle, so that a link elsewhere keeps it.
  HANDLE entry =
      CreateFileW(host.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return false;
  // FileDispositionInfoEx (Windows 10 1809 and later), spelt out: the headers offer it only
  // to builds that require that version.
  constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
  constexpr DWORD kDelete = 0x1, kPosixSemantics = 0x2, kIgnoreReadOnly = 0x10;
  DWORD flags = kDelete | kPosixSemantics | kIgnoreReadOnly;
  bool removed = SetFileInformationByHandle(entry, kDispositionInfoEx, &flags, sizeof flags) != 0;
  if (!removed) {
    FILE_BASIC_INFO basic{};
    bool known = GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic) != 0;
    bool read_only = known && (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) {
      FILE_BASIC_INFO writable = basic;
      writable.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
      if (writable.FileAttributes == 0) writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      SetFileInformationByHandle(entry, FileBasicInfo, &writable, sizeof writable);
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    removed = SetFileInformationByHandle(entry, FileDispositionInfo, &disposition,
                                         sizeof disposition) != 0;
    if (read_only) SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic);
  }
  CloseHandle(entry);
  return removed;
}

}  // namespace tenvo::win
