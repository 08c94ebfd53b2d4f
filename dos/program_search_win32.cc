// Which program cmd.exe would run for a command's first word, so that a command of plain words
// can be started without cmd.exe's own start (under Wine each start costs as much as the
// extractor's). Only a program that is certainly what cmd.exe would run, and that needs no
// interpreter, is started so; for anything else the line goes to cmd.exe as before.
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <string>
#include <string_view>

#include "dos/ascii_case.h"
#include "dos/dos_services.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

std::wstring EnvironmentValue(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(name, value.data(), n);
  value.resize(n);
  return value;
}

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool EndsWithIgnoringCase(std::wstring_view text, std::wstring_view end) {
  return text.size() >= end.size() &&
         SameTextIgnoringCase(text.substr(text.size() - end.size()), end);
}

// cmd.exe's own commands, which it never looks up as programs. It also takes "echo." or
// "dir/w" for its own: a first word that begins with one of these, followed by anything but a
// letter or digit, is left to cmd.exe (a program so named merely loses the faster start).
bool CmdReadsAsItsOwn(std::string_view word) {
  static constexpr std::string_view kOwn[] = {
      "assoc",    "break",  "call",  "cd",   "chdir",    "cls",    "color",  "copy",   "date",
      "del",      "dir",    "dpath", "echo", "endlocal", "erase",  "exit",   "for",    "ftype",
      "goto",     "if",     "keys",  "md",   "mkdir",    "mklink", "move",   "path",   "pause",
      "popd",     "prompt", "pushd", "rd",   "rem",      "ren",    "rename", "rmdir",  "set",
      "setlocal", "shift",  "start", "time", "title",    "type",   "ver",    "verify", "vol"};
  std::string lower = AsciiLower(word);
  for (std::string_view own : kOwn) {
    if (lower.size() < own.size() || lower.compare(0, own.size(), own) != 0) continue;
    if (lower.size() == own.size()) return true;
    char next = lower[own.size()];
    if (!((next >= 'a' && next <= 'z') || (next >= '0' && next <= '9'))) return true;
  }
  return false;
}

bool IsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// "C:\X" or "\\server\share\X": a folder that means the same whatever the current directory.
bool IsFullPath(std::wstring_view path) {
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

}  // namespace

namespace win {

bool SystemInterpreterInForce() {
  std::wstring comspec = EnvironmentValue(L"COMSPEC");
  if (comspec.empty()) return true;
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  for (wchar_t& c : comspec) {
    if (c == L'/') c = L'\\';
  }
  return SameTextIgnoringCase(comspec, std::wstring(dir, n) + L"\\cmd.exe");
}

bool FindProgramToStart(std::string_view word, std::wstring& program) {
  // A path is left to cmd.exe: it would read it against the scratch folder it runs in.
  // "%" would be expanded by cmd.exe, "@" and ":" read as its own.
  if (word.empty() || word.find_first_of("/\\:%@") != std::string_view::npos) return false;
  if (CmdReadsAsItsOwn(word)) return false;
  std::wstring name = OemToWide(word);
  std::wstring extensions = EnvironmentValue(L"PATHEXT");
  if (extensions.empty()) extensions = L".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC";
  bool has_extension = name.find(L'.') != std::wstring::npos;
  std::wstring path = EnvironmentValue(L"PATH");
  // cmd.exe looks in its current directory first; that is the scratch folder, which holds
  // what archives put there, so a program found there is never run, and the search goes on
  // in PATH's folders alone. A folder given relative to the current directory is passed
  // over too.
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find(L';', at);
    if (end == std::wstring::npos) end = path.size();
    std::wstring folder = path.substr(at, end - at);
    at = end + 1;
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    if (!IsFullPath(folder)) continue;
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    std::wstring base = folder + L"\\" + name;
    std::wstring found;
    if (has_extension && IsFile(base)) found = base;
    for (std::size_t e = 0; found.empty() && e <= extensions.size();) {
      std::size_t e_end = extensions.find(L';', e);
      if (e_end == std::wstring::npos) e_end = extensions.size();
      std::wstring extension = extensions.substr(e, e_end - e);
      e = e_end + 1;
      if (!extension.empty() && IsFile(base + extension)) found = base + extension;
    }
    if (found.empty()) continue;
    // The first match is what cmd.exe would run: a program it starts itself, or a script or
    // document it hands to an interpreter, which the line then needs.
    if (!EndsWithIgnoringCase(found, L".exe")) return false;
    program = found;
    return true;
  }
  return false;
}

}  // namespace win
}  // namespace tenvo
