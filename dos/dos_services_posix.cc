// The DOS services over POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/host_paths.h"
#include "run/io_error.h"

extern char** environ;

namespace tenvo {
namespace {

int dos_error_code = 0;
volatile sig_atomic_t break_requested = 0;
volatile sig_atomic_t running_child = 0;  // the child's process id while it runs
void (*break_handler)() = nullptr;
std::vector<std::string> arguments;
int passed_archive = -1;  // an archive handed to the child as /dev/fd/N, or -1
bool sigpipe_was_default = true;

void SetDosError(int code) {
  dos_error_code = code;
}

bool ParentExists(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return true;
  std::string parent = slash == 0 ? "/" : host_path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string::npos;
}

std::uint8_t AttributesOf(std::string_view host_name, const struct stat& st) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kAttrDirectory;
  } else if (!S_ISREG(st.st_mode)) {
    attributes |= kAttrSystem;
  } else {
    attributes |= kAttrArchive;
  }
  if (!host_name.empty() && host_name[0] == '.') attributes |= kAttrHidden;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return attributes;
}

std::string BaseName(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

void PackDateTime(time_t t, std::uint16_t& date, std::uint16_t& time_of_day) {
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year + 1900 < 1980) {
    date = (0 << 9) | (1 << 5) | 1;
    time_of_day = 0;
    return;
  }
  if (tm.tm_year + 1900 > 2107) {
    date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    time_of_day = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  date = static_cast<std::uint16_t>(((tm.tm_year + 1900 - 1980) << 9) | ((tm.tm_mon + 1) << 5) |
                                    tm.tm_mday);
  time_of_day = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) |
                                           (tm.tm_sec > 59 ? 29 : tm.tm_sec / 2));
}

// DOS wildcard matching of one part (name or extension) of a name: "?" is one character or
// nothing at the end, "*" the rest of the part.
bool MatchPart(std::string_view pattern, std::string_view text) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= text.size()) {
      if (p != '?') return false;
      continue;
    }
    if (p == '?') continue;
    char a = (p >= 'a' && p <= 'z') ? static_cast<char>(p - 32) : p;
    char b = (text[i] >= 'a' && text[i] <= 'z') ? static_cast<char>(text[i] - 32) : text[i];
    if (a != b) return false;
  }
  return i >= text.size();
}

void SplitAtLastDot(std::string_view name, std::string_view& base, std::string_view& ext) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    base = name;
    ext = {};
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

void SearchNext(FileEntry& entry) {
  DIR* dir = static_cast<DIR*>(entry.search.directory);
  if (dir == nullptr) {
    SetDosError(kDosNoMoreFiles);
    return;
  }
  int dir_fd = dirfd(dir);
  while (struct dirent* e = readdir(dir)) {
    std::string_view host_name = e->d_name;
    if (host_name == "." || host_name == "..") continue;
    std::string_view base, ext;
    SplitAtLastDot(host_name, base, ext);
    if (!MatchPart(entry.search.name_pattern.View(), base) ||
        !MatchPart(entry.search.ext_pattern.View(), ext)) {
      continue;
    }
    struct stat st;
    if (fstatat(dir_fd, e->d_name, &st, 0) != 0) continue;  // a link that leads nowhere
    std::uint8_t attributes = AttributesOf(host_name, st);
    std::uint8_t excluded = kAttrHidden | kAttrSystem | kAttrDirectory;
    if ((attributes & excluded & ~entry.search.mask) != 0) continue;
    std::string upper = host::AsciiUpper(host_name);
    entry.attributes = attributes;
    entry.size = st.st_size;
    PackDateTime(st.st_mtim.tv_sec, entry.date, entry.time);
    entry.name.Assign(upper);
    host::NoteFound(std::string(entry.search.dos_directory.View()) + upper,
                    entry.search.host_directory + "/" + std::string(host_name));
    SetDosError(0);
    return;
  }
  closedir(dir);
  entry.search.directory = nullptr;
  SetDosError(kDosNoMoreFiles);
}

void OnBreakSignal(int signal_number) {
  break_requested = 1;
  // Ctrl-C reaches a child from the terminal by itself; a SIGTERM sent to the program alone
  // (a service stop, kill) is passed on, or the program would wait for the child for ever.
  if (signal_number == SIGTERM && running_child > 0) kill(running_child, SIGTERM);
}

std::string ReadOwnExecutable() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

// Host failures onto DOS codes.
int DosCodeOf(int err, const std::string& host_path) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return ParentExists(host_path) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosDiskFull;
    case EROFS:
      return kDosWriteProtected;
    default:
      return kDosGeneralFailure;
  }
}

// Resolves a DOS name for a file operation; fails for other drives and for wildcards, which
// name no single file (unless the name is that of the entry the search just found).
int ResolveName(const Str79& name, std::string& host) {
  // A host name may hold "*" or "?" itself: the entry the search just found is that file.
  if (HasWildcard(name.View()) && !host::IsLastFound(name.View())) return kDosPathNotFound;
  if (name.Empty()) return kDosFileNotFound;
  return host::ToHostPath(name.View(), host);
}

int DosErrorCode() {
  return dos_error_code;
}

void FindFirstEntry(const Str79& pattern, std::uint8_t mask, FileEntry& entry) {
  PollBreak();
  ForgetExaminedFile();
  if (entry.search.directory != nullptr) {
    closedir(static_cast<DIR*>(entry.search.directory));
    entry.search.directory = nullptr;
  }
  std::string_view text = pattern.View();
  std::size_t sep = text.find_last_of("\\:");
  std::string_view dos_dir =
      sep == std::string_view::npos ? std::string_view() : text.substr(0, sep + 1);
  std::string_view last = sep == std::string_view::npos ? text : text.substr(sep + 1);
  std::string host_dir = ".";
  if (!dos_dir.empty()) {
    int code = host::ToHostPath(dos_dir, host_dir);
    if (code != 0) {
      SetDosError(code);
      return;
    }
  }
  while (host_dir.size() > 1 && host_dir.back() == '/') host_dir.pop_back();
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) {
    SetDosError(kDosPathNotFound);
    return;
  }
  std::string_view base, ext;
  SplitAtLastDot(last, base, ext);
  entry.search.directory = dir;
  entry.search.name_pattern.Assign(base);
  entry.search.ext_pattern.Assign(ext);
  entry.search.mask = mask;
  entry.search.dos_directory.Assign(dos_dir);
  entry.search.host_directory = host_dir == "/" ? "" : host_dir;
  SearchNext(entry);
  if (dos_error_code == kDosNoMoreFiles) SetDosError(kDosFileNotFound);
}

void FindNextEntry(FileEntry& entry) {
  PollBreak();
  ForgetExaminedFile();
  SearchNext(entry);
}

std::uint8_t GetAttributes(const Str79& name) {
  PollBreak();
  std::string host;
  struct stat st;
  int code = 0;
  if (IsScratchName(name.View())) {
    code = ScratchFileStatus(name.View(), host, st);
  } else {
    code = ResolveName(name, host);
    if (code == 0 && stat(host.c_str(), &st) != 0) code = DosCodeOf(errno, host);
  }
  if (code != 0) {
    SetDosError(code);
    return 0;
  }
  SetDosError(0);
  return AttributesOf(BaseName(host), st);
}

void SetAttributes(const Str79& name, std::uint8_t attributes) {
  PollBreak();
  ForgetExaminedFile();
  std::string host;
  int code = ResolveName(name, host);
  if (code != 0) {
    SetDosError(code);
    return;
  }
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) {
    SetDosError(DosCodeOf(errno, host));
    return;
  }
  if (S_ISLNK(st.st_mode)) {  // never follows a link
    SetDosError(kDosAccessDenied);
    return;
  }
  // A scratch file with another name elsewhere is that other file too: its mode stays, and
  // erasing the name needs none of it.
  if (IsScratchName(name.View()) && st.st_nlink != 1) {
    SetDosError(0);
    return;
  }
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                      : (mode | S_IWUSR);
  SetDosError(fchmodat(AT_FDCWD, host.c_str(), mode, 0) == 0 ? 0 : DosCodeOf(errno, host));
}

void EraseFile(const Str79& name) {
  PollBreak();
  ForgetExaminedFile();
  std::string host;
  int code = ResolveName(name, host);
  if (code != 0) {
    SetIoError(code);
    return;
  }
  if (IsScratchName(name.View())) {
    // Erasing a scratch file erases every entry of its name, whatever its case and kind; one
    // that cannot be removed never stops the run (the caller sees the name still taken).
    RemoveScratchEntries(name.View());
    return;
  }
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetIoError(kDosAccessDenied);
    return;
  }
  if (unlink(host.c_str()) != 0) {
    SetIoError(DosCodeOf(errno, host));
    return;
  }
  host::NoteRemoved(host);
}

int CurrentDrive() {
  return 2;
}

bool GetCurrentDirectory(int drive, Str255& directory) {
  if (drive != 0 && drive != 3) return false;
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return false;
  std::string dos = host::ToDosForm(host::AsciiUpper(buf));  // "C:\X\Y", or "C:\" for the root
  std::string_view rest = std::string_view(dos).substr(dos.size() >= 3 ? 3 : dos.size());
  directory.Assign(rest);
  return true;
}

Str255 GetEnvValue(std::string_view name) {
  std::string key = host::AsciiUpper(name.substr(0, 31));
  const char* value = std::getenv(key.c_str());
  return value ? Str255(value) : Str255();
}

Str255 CommandInterpreter() {
  Str255 comspec = GetEnvValue("COMSPEC");
  return comspec.Empty() ? Str255("/bin/sh") : comspec;
}

namespace {

void ReleasePassedArchive() {
  if (passed_archive >= 0) close(passed_archive);
  passed_archive = -1;
}

}  // namespace

Str255 QuotedHostPath(const Str79& dos_path) {
  ReleasePassedArchive();
  std::string host;
  if (host::ToHostPath(dos_path.View(), host) != 0) host = dos_path.ToStd();
  // Extractors read wildcards (unzip "[", "*", "?"; 7-Zip "*", "?") and "\" (a separator to
  // arj) in an archive's name, so "[b].zip" would be read as "b.zip". Such an archive is
  // handed over open, as /dev/fd/N, a name that means that one file only.
  if (host.find_first_of("*?[]\\") != std::string::npos) {
    int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0 && fd < 3) {  // never one of the child's standard streams
      int moved = fcntl(fd, F_DUPFD, 3);
      close(fd);
      fd = moved;
    }
    if (fd >= 0) {
      passed_archive = fd;  // without close-on-exec: the child inherits it
      host = "/dev/fd/" + std::to_string(fd);
    }
  }
  std::string quoted = "'";
  for (char c : host) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  return Str255(quoted);
}

void RunProgram(const Str255& interpreter, const Str255& line) {
  PollBreak();
  ForgetExaminedFile();
  std::string program = interpreter.ToStd();
  std::string command = line.ToStd();
  char dash_c[] = "-c";
  char* argv[] = {program.data(), dash_c, command.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The child runs with the signal handling that was in force before the program started.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Caught signals return to their default in the child by themselves; the program's own
  // ignoring of SIGPIPE must not reach it.
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  if (sigpipe_was_default) sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  int rc = program.find('/') == std::string::npos
               ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ)
               : posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    ReleasePassedArchive();
    SetDosError(rc == ENOENT ? kDosFileNotFound : kDosGeneralFailure);
    return;
  }
  // A break while the child runs reaches the child too; the program ends once it has ended.
  running_child = pid;
  if (break_requested) kill(pid, SIGTERM);  // the break came while the child was starting
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  running_child = 0;
  ReleasePassedArchive();
  SetDosError(0);
  PollBreak();
}

DateTimeParts UnpackDateTime(std::uint32_t packed) {
  std::uint16_t time_of_day = static_cast<std::uint16_t>(packed & 0xFFFF);
  std::uint16_t date = static_cast<std::uint16_t>(packed >> 16);
  DateTimeParts parts;
  parts.year = static_cast<std::uint16_t>(1980 + (date >> 9));
  parts.month = (date >> 5) & 0x0F;
  parts.day = date & 0x1F;
  parts.hour = time_of_day >> 11;
  parts.minute = (time_of_day >> 5) & 0x3F;
  parts.second = static_cast<std::uint16_t>(2 * (time_of_day & 0x1F));
  return parts;
}

void SetArguments(int argc, char** argv) {
  arguments.clear();
  std::string self = ReadOwnExecutable();
  if (self.empty() && argc > 0) self = argv[0];
  arguments.push_back(host::ToDosForm(self));
  for (int i = 1; i < argc; ++i) arguments.push_back(host::ToDosForm(argv[i]));
}

int ArgumentCount() {
  return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1;
}

Str255 ArgumentText(int n) {
  if (n < 0 || n >= static_cast<int>(arguments.size())) return Str255();
  return Str255(arguments[static_cast<std::size_t>(n)]);
}

void ConsoleWrite(const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = write(1, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR && !break_requested) {
      continue;
    } else {
      return;  // a closed pipe or a full disk behind a redirection: the text is dropped
    }
  }
}

bool ConsoleIsUtf8Terminal() {
  static const bool utf8 = [] {
    if (!isatty(1)) return false;
    const char* saved = std::setlocale(LC_CTYPE, nullptr);
    std::string restore = saved ? saved : "C";
    bool is_utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
      const char* codeset = nl_langinfo(CODESET);
      is_utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    }
    std::setlocale(LC_CTYPE, restore.c_str());
    return is_utf8;
  }();
  return utf8;
}

void SetBreakHandler(void (*handler)()) {
  break_handler = handler;
}

void InstallBreakSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnBreakSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a blocked console write or wait returns to notice the break
  for (int s : {SIGINT, SIGTERM}) {
    struct sigaction before;
    sigaction(s, &sa, &before);
    // A break that the caller chose to ignore (nohup, a background job) stays ignored.
    if (before.sa_handler == SIG_IGN) sigaction(s, &before, nullptr);
  }
  struct sigaction pipe_before;
  sigaction(SIGPIPE, nullptr, &pipe_before);
  sigpipe_was_default = pipe_before.sa_handler == SIG_DFL;
  signal(SIGPIPE, SIG_IGN);
}

void PollBreak() {
  if (break_requested && running_child == 0 && break_handler != nullptr) {
    break_requested = 0;
    break_handler();
  }
}

void DosTerminate(int code) {
  _exit(code & 0xFF);
}

}  // namespace tenvo
