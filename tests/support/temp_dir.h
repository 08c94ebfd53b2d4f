// A fresh temporary directory for one test, removed with everything in it afterwards, and
// small helpers to lay out fixture files in it.
#ifndef TENVO_TESTS_SUPPORT_TEMP_DIR_H_
#define TENVO_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>
#include <string_view>
#include <vector>

namespace tenvo::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Host path of a name inside the directory.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Writes the bytes to name (relative to the directory), making parent folders.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string MakeDir(std::string_view name) const;

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& host_path);
void WriteFileBytes(const std::string& host_path, std::string_view bytes);
// Sets the modification time from local date and time parts.
void SetLocalMtime(const std::string& host_path, int year, int month, int day, int hour = 12,
                   int minute = 0, int second = 0);
// The DOS form of a host path as the program shows it: "C:" and the path upper-cased with
// "\" separators.
std::string DosForm(const std::string& host_path);
// The same path as a sysop types it, letter case kept: a file not yet there is created under
// this spelling.
std::string TypedForm(const std::string& host_path);

// Host path of the running test program.
std::string OwnExecutable();
// The names of a host directory in the order the directory search meets them: by the names as
// the listing shows them (a-z upper-cased, control bytes and blanks as "_"), then by bytes.
std::vector<std::string> HostOrder(const std::string& dir);

// Saves the working directory and goes to another; goes back when destroyed.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::string saved_;
};

}  // namespace tenvo::testing

#endif  // TENVO_TESTS_SUPPORT_TEMP_DIR_H_
