// The temporary-directory helpers on Windows, where host paths already are DOS paths.
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace tenvo::testing {

// Each attempt takes the next counter value, so directories made by one process differ, and the
// process id keeps test programs running at the same time apart.
TempDir::TempDir() {
  static unsigned counter = 0;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::ostringstream name;
    name << "tenvo-test-" << GetCurrentProcessId() << "-" << ++counter;
    std::filesystem::path candidate = base / name.str();
    std::error_code ec;
    // A directory that already exists gives false with ec clear, so the loop goes on to the next
    // number; a failure that sets ec ends it with the throw below.
    if (std::filesystem::create_directory(candidate, ec)) {
      // canonical needs an existing path, so it can only run after the creation.
      path_ = std::filesystem::canonical(candidate).string();
      for (char& c : path_) {
        if (c == '/') c = '\\';
      }
      return;
    }
    if (ec) throw std::runtime_error("cannot make a temporary directory");
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only fixtures must not keep the directory alive.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // The error_code overload reports failure without throwing, as a destructor must; what cannot be
  // removed stays behind.
  std::filesystem::remove_all(path_, ec);
}

void SetLocalMtime(const std::string& host_path, int year, int month, int day, int hour, int minute,
                   int second) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  local.wSecond = static_cast<WORD>(second);
  SYSTEMTIME utc;
  FILETIME written;
  // The null time zone means the machine's current one. Parts that form no valid date, such as
  // month 13, leave the file's time as it was, with no report.
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
      !SystemTimeToFileTime(&utc, &written)) {
    return;
  }
  // Backup semantics let CreateFileA open a folder as well as a file, so both can be dated.
  HANDLE file =
      CreateFileA(host_path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
}

std::string TypedForm(const std::string& host_path) {
  std::string out = "";
  for (char c : host_path) out += c == '/' ? '\\' : c;
  return out;
}

std::string DosForm(const std::string& host_path) {
  std::string out;
  for (char c : host_path) {
    if (c == '/') {
      out += '\\';
    } else if (c >= 'a' && c <= 'z') {
      // Only ASCII letters change: 'a' (97) becomes 'A' (65), while bytes above 127 pass through.
      out += static_cast<char>(c - 32);
    } else {
      out += c;
    }
  }
  return out;
}

std::string OwnExecutable() {
  char exe[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  // A path cut to fit the buffer returns MAX_PATH, so it gives an empty string like a failure
  // does.
  return n > 0 && n < MAX_PATH ? std::string(exe, n) : std::string();
}

ScopedCwd::ScopedCwd(const std::string& dir) {
  char buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(MAX_PATH, buf);
  // When the buffer is too small the call returns the size needed instead, so saved_ stays empty
  // and the destructor changes nothing.
  if (n > 0 && n < MAX_PATH) saved_.assign(buf, n);
  if (!SetCurrentDirectoryA(dir.c_str())) throw std::runtime_error("cannot enter " + dir);
}

ScopedCwd::~ScopedCwd() {
  if (!saved_.empty()) SetCurrentDirectoryA(saved_.c_str());
}

}  // namespace tenvo::testing
