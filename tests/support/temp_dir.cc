#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace tenvo::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tenvo-test-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Tests compare paths in the program's upper-case DOS form, so the path must not depend on
  // a symlinked temporary folder.
  char real[PATH_MAX];
  path_ = realpath(templ.c_str(), real) ? std::string(real) : templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only fixtures and folders must not keep the directory alive.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ec);
}

void SetLocalMtime(const std::string& host_path, int year, int month, int day, int hour, int minute,
                   int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, host_path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::string TypedForm(const std::string& host_path) {
  std::string out = "C:";
  for (char c : host_path) out += c == '/' ? '\\' : c;
  return out;
}

std::string DosForm(const std::string& host_path) {
  std::string out = "C:";
  for (char c : host_path) {
    if (c == '/') {
      out += '\\';
    } else if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 32);
    } else {
      out += c;
    }
  }
  return out;
}

std::string OwnExecutable() {
  char exe[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
}

ScopedCwd::ScopedCwd(const std::string& dir) {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) != nullptr) saved_ = buf;
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
}

ScopedCwd::~ScopedCwd() {
  if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
    // Nothing sensible to do in a destructor; the next test starts from its own folder.
  }
}

}  // namespace tenvo::testing
