// Mapping of DOS paths onto Windows host paths, inside the DOS services only. Windows paths
// already are DOS paths; only the text changes, from the console's OEM code page to UTF-16.
#include <windows.h>

#include <string>

#include "dos/ascii_case.h"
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

void ForgetFound() {
  LastFound().dos.clear();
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
  return ToHostPath(name.View(), host);
}

bool RemoveScratchEntry(const std::wstring& host) {
  DWORD attributes = GetFileAttributesW(host.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(host.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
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
  BOOL removed = directory ? RemoveDirectoryW(host.c_str()) : DeleteFileW(host.c_str());
  return removed != 0;
}

}  // namespace tenvo::win
