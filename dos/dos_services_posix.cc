// The DOS services over POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/io_error.h"
#include "base/sysop_report.h"
#include "dos/cp437_names.h"
#include "dos/dos_dates.h"
#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/host_paths.h"
#include "dos/name_order.h"
#include "dos/posix_internal.h"
#include "dos/wildcard_match.h"

namespace tenvo {
namespace {

bool ParentExists(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return true;
  std::string parent = slash == 0 ? "/" : host_path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

void PackHostTime(time_t t, std::uint16_t& date, std::uint16_t& time_of_day) {
  struct tm tm;
  bool known = localtime_r(&t, &tm) != nullptr;
  DateTimeParts local;
  if (known) {
    // Years outside what the packed form could ever hold are held at its ends.
    long year = std::clamp(static_cast<long>(tm.tm_year) + 1900, 0L, 9999L);
    local.year = static_cast<std::uint16_t>(year);
    local.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    local.day = static_cast<std::uint16_t>(tm.tm_mday);
    local.hour = static_cast<std::uint16_t>(tm.tm_hour);
    local.minute = static_cast<std::uint16_t>(tm.tm_min);
    local.second = static_cast<std::uint16_t>(tm.tm_sec);
  }
  PackDateTime(local, known, date, time_of_day);
}

// The names side by side in one buffer, each ended by a NUL (no host name holds one): a
// directory of 100,000 names costs their bytes, not an object each.
class NameTable {
 public:
  void Add(std::string_view name) {
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    bytes_.append(name);
    bytes_ += '\0';
  }
  std::size_t Size() const { return starts_.size(); }
  const char* operator[](std::size_t i) const { return bytes_.data() + starts_[i]; }

 private:
  std::string bytes_;
  std::vector<std::uint32_t> starts_;
};

// The search's own state behind SearchState::directory: the directory, held open, and the
// names that match the pattern, in the order the search returns them.
struct HostSearch {
  DIR* dir = nullptr;
  NameTable names;                   // as the directory hands them out
  std::vector<std::uint32_t> order;  // the order the search returns them in
  std::size_t next = 0;
};

void CloseSearch(SearchState& search) {
  auto* host = static_cast<HostSearch*>(search.directory);
  if (host == nullptr) return;
  if (host->dir != nullptr) closedir(host->dir);
  delete host;
  search.directory = nullptr;
}

// True when the search returns the entry: it leads somewhere and its attributes pass.
bool Listed(int dir_fd, const char* host_name, std::uint8_t mask, struct stat& st) {
  return fstatat(dir_fd, host_name, &st, 0) == 0 &&  // a link that leads nowhere
         PassesMask(AttributesOf(host_name, st), mask);
}

// Fills the entry from a host entry of the search's directory; false when the search does
// not return it (a link that leads nowhere, an attribute the mask leaves out).
bool TakeEntry(FileEntry& entry, int dir_fd, const char* host_name) {
  struct stat st;
  if (!Listed(dir_fd, host_name, entry.search.mask, st)) return false;
  // Shown in the listing's code page; the host name itself serves every file operation.
  std::string shown = HostNameToCp437(host_name);
  std::string upper = host::AsciiUpper(shown);
  entry.attributes = AttributesOf(host_name, st);
  entry.size = st.st_size;
  PackHostTime(st.st_mtim.tv_sec, entry.date, entry.time);
  entry.name.Assign(upper);
  entry.host_name.Assign(HostNameForListing(host_name));
  entry.host_name_width = CharacterCount(entry.host_name.View());
  host::NoteFound(std::string(entry.search.dos_directory.View()) + upper,
                  entry.search.host_directory + "/" + host_name);
  return true;
}

void SearchNext(FileEntry& entry) {
  auto* host = static_cast<HostSearch*>(entry.search.directory);
  if (host == nullptr) {
    SetDosError(kDosNoMoreFiles);
    return;
  }
  int dir_fd = dirfd(host->dir);
  if (!entry.search.literal_name.empty()) {
    // The one entry the name names, whatever characters it holds: the search's only match.
    bool taken = TakeEntry(entry, dir_fd, entry.search.literal_name.c_str());
    CloseSearch(entry.search);
    SetDosError(taken ? 0 : kDosNoMoreFiles);
    return;
  }
  while (host->next < host->order.size()) {
    if (!TakeEntry(entry, dir_fd, host->names[host->order[host->next++]])) continue;
    SetDosError(0);
    return;
  }
  CloseSearch(entry.search);
  SetDosError(kDosNoMoreFiles);
}

// Reads the directory once: the names that match the pattern, in the search's order. Two files
// the listing would show under one name are one entry to every importer: the sysop hears of
// each such pair once.
void ReadSearch(HostSearch& search, const std::string& host_dir, const SearchState& state) {
  while (struct dirent* e = readdir(search.dir)) {
    std::string_view host_name = e->d_name;
    if (host_name == "." || host_name == "..") continue;
    if (MatchesSearch(state, host_name)) search.names.Add(host_name);
  }
  const NameTable& names = search.names;
  std::string folder = ResolvedHostPath(host_dir);
  if (folder.back() != '/') folder += '/';
  int dir_fd = dirfd(search.dir);
  auto about = [&](std::size_t i) {
    return SearchName{HostNameToCp437(names[i]), names[i], HostNameForListing(names[i]), names[i]};
  };
  search.order = OrderNames(
      names.Size(), [&](std::size_t i) { return HostNameToCp437(names[i]); },
      [&](std::size_t i) { return std::string(names[i]); },
      [&](std::size_t first, std::size_t second) {
        struct stat st;
        if (!Listed(dir_fd, names[first], state.mask, st) ||
            !Listed(dir_fd, names[second], state.mask, st)) {
          return;
        }
        Warn(folder + std::string(names[second]), LookAlikeReason(about(second), about(first)));
      });
}

std::string ReadOwnExecutable() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

// The locale's character set as the C library reads it from the environment (LC_ALL,
// LC_CTYPE, LANG); the program's own locale is left as it was.
bool LocaleIsUtf8() {
  const char* saved = std::setlocale(LC_CTYPE, nullptr);
  std::string restore = saved ? saved : "C";
  bool is_utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    is_utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  }
  std::setlocale(LC_CTYPE, restore.c_str());
  return is_utf8;
}

// In a UTF-8 locale the report is shown as DOS showed it, on a terminal and in a pipe or a
// log file alike: the sysop reads the same text either way, a log of a UTF-8 session stays
// valid UTF-8, and no CP437 byte pair can spell a C1 control. Any other locale, the C one
// that cron and most services run in among them, gets the report's own bytes.
bool ConsoleShowsUtf8() {
  static const bool utf8 = LocaleIsUtf8();
  return utf8;
}

bool& ConsoleHostText() {
  static bool hosts = false;
  return hosts;
}

// False when the text had to be dropped: a closed pipe or a full disk behind a redirection.
bool WriteToConsole(const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = write(1, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR && !BreakPending()) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ResolvedHostPath(const std::string& host) {
  if (char* real = realpath(host.c_str(), nullptr)) {
    std::string resolved(real);
    std::free(real);
    return resolved;
  }
  // A name in the scratch folder is reached through the folder's descriptor: the sysop is
  // shown the folder itself, even for a name that is not there.
  constexpr std::string_view kByHandle = "/proc/self/fd/";
  std::size_t slash = host.rfind('/');
  if (host.starts_with(kByHandle) && slash > kByHandle.size()) {
    if (char* real = realpath(host.substr(0, slash).c_str(), nullptr)) {
      std::string resolved = real + host.substr(slash);
      std::free(real);
      return resolved;
    }
  }
  if (!host.empty() && host[0] == '/') return host;
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return host;
  std::string cwd(buf);
  std::string_view rest = host;
  while (rest.starts_with("./")) rest.remove_prefix(2);
  return cwd == "/" ? "/" + std::string(rest) : cwd + "/" + std::string(rest);
}

void NoteHostError(int err, const std::string& host_path) {
  int saved_errno = errno;  // the callers map the same errno afterwards
  if (err != 0 && !host_path.empty()) {
    NoteHostFailure(ResolvedHostPath(host_path), std::strerror(err));
  }
  errno = saved_errno;
}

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
int ResolveName(const Str255& name, std::string& host) {
  // A host name may hold "*" or "?" itself: the entry the search just found is that file.
  if (HasWildcard(name.View()) && !host::IsLastFound(name.View())) return kDosPathNotFound;
  if (name.Empty()) return kDosFileNotFound;
  // A scratch name is an entry of the run's scratch folder, never of the current directory.
  if (IsScratchName(name.View()) && ScratchFolder() != ".") {
    std::string found;
    if (!host::FindInDirectory(ScratchFolder(), name.View(), found)) found = name.ToStd();
    host = InScratchFolder(found);
    return 0;
  }
  return host::ToHostPath(name.View(), host);
}

void FindFirstEntry(std::string_view pattern, std::uint8_t mask, FileEntry& entry,
                    SearchNames names) {
  PollBreak();
  ForgetExaminedFile();
  CloseSearch(entry.search);
  std::string_view text = pattern;
  std::size_t sep = text.find_last_of("\\:");
  std::string_view dos_dir =
      sep == std::string_view::npos ? std::string_view() : text.substr(0, sep + 1);
  std::string_view last = sep == std::string_view::npos ? text : text.substr(sep + 1);
  std::string host_dir = ".";
  if (!dos_dir.empty()) {
    int code = host::ToHostPath(dos_dir, host_dir);
    if (code != 0) {
      NoteHostFailure(pattern, "no such drive");
      SetDosError(code);
      return;
    }
  }
  while (host_dir.size() > 1 && host_dir.back() == '/') host_dir.pop_back();
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) {
    NoteHostError(errno, host_dir);
    SetDosError(kDosPathNotFound);
    return;
  }
  auto* search = new HostSearch;
  search->dir = dir;
  entry.search.directory = search;
  SetSearchPattern(last, entry.search);
  entry.search.mask = mask;
  entry.search.dos_directory.Assign(dos_dir);
  entry.search.host_directory = host_dir == "/" ? "" : host_dir;
  entry.search.literal_name.clear();
  // An upload's own name is the upload, whatever characters it holds: "b*.zip" names the
  // file of that name, not every "b" archive beside it.
  std::string literal;
  if (names == SearchNames::kLiteralFirst && !last.empty() &&
      host::FindInDirectory(host_dir, last, literal)) {
    entry.search.literal_name = literal;
  }
  // No host name is longer than the patterns hold; one cut short would match other names.
  bool too_long = last.size() > Str255::kCapacity && entry.search.literal_name.empty();
  if (too_long) {
    CloseSearch(entry.search);
  } else {
    // A name that names the upload needs no reading of its folder.
    if (entry.search.literal_name.empty()) ReadSearch(*search, host_dir, entry.search);
    SearchNext(entry);
  }
  if (too_long || DosErrorCode() == kDosNoMoreFiles) {
    // The pattern as the host would spell it: the directory resolved, the name as typed.
    std::string host_pattern = ResolvedHostPath(host_dir);
    if (host_pattern.back() != '/') host_pattern += '/';
    NoteHostFailure(host_pattern + std::string(last),
                    std::strerror(too_long ? ENAMETOOLONG : ENOENT));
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

void SetAttributes(const Str255& name, std::uint8_t attributes) {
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

void EraseFile(const Str255& name) {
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
    NoteHostError(errno, host);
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

bool InterpreterIsTheSystems() {
  return GetEnvValue("COMSPEC").Empty();
}

Str255 UnsupportedPathReason(const Str255& argument) {
  (void)argument;  // every POSIX path has its DOS form
  return Str255();
}

const HostHelpTexts& HelpTextsOfHost() {
  static const HostHelpTexts texts{
      "/srv/files/uploads",
      {"specification with DOS wildcards (quote it: '/srv/files/*.zip').", ""},
      ""};
  return texts;
}

bool AsksForHostHelp(const Str255& argument) {
  (void)argument;  // "/?" names a file of the root here
  return false;
}

void SetArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  std::string self = ReadOwnExecutable();
  if (self.empty() && argc > 0) self = argv[0];
  arguments.push_back(host::ToDosForm(self));
  for (int i = 1; i < argc; ++i) arguments.push_back(host::ToDosForm(argv[i]));
  StoreArguments(std::move(arguments));
}

void ConsoleWrite(const char* bytes, std::size_t count) {
  if (ConsoleHostText() || !ConsoleShowsUtf8()) {
    WriteToConsole(bytes, count);
    return;
  }
  // Converted through a buffer of its own: the report of a fault must not need memory.
  char converted[3 * 256];
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    used += Cp437CharToUtf8(static_cast<unsigned char>(bytes[i]), converted + used);
    if (used + 3 > sizeof converted || i + 1 == count) {
      if (!WriteToConsole(converted, used)) return;
      used = 0;
    }
  }
}

void ConsoleTextIsHosts(bool hosts) {
  ConsoleHostText() = hosts;
}

void SysopWrite(std::string_view line) {
  // Host names are UTF-8 in practice, and a UTF-8 terminal acts on the C1 controls U+0080 to
  // U+009F (U+009B is CSI) as on ESC: each is a "_", as the bytes below 0x20 already are.
  std::string text;
  text.reserve(line.size() + 1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
    if (static_cast<unsigned char>(line[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
      text += '_';
      ++i;
    } else {
      text += line[i];
    }
  }
  text += '\n';
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(2, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

std::string HostPathForMessage(const Str255& dos_path) {
  std::string host;
  // A scratch name is an entry of the run's scratch folder; a pattern has a host path too.
  if (ResolveName(dos_path, host) != 0 && host::ToHostPath(dos_path.View(), host) != 0) {
    return dos_path.ToStd();
  }
  return ResolvedHostPath(host);
}

std::string WholePathForMessage(std::string_view dos_path) {
  std::string host;
  if (host::ToHostPath(dos_path, host) != 0) return std::string(dos_path);
  return ResolvedHostPath(host);
}

std::string FoundPathForMessage(const FileEntry& entry) {
  std::string host = host::LastFoundHostPath();
  if (host.empty()) host = entry.search.host_directory + "/" + entry.host_name.ToStd();
  return ResolvedHostPath(host);
}

std::size_t ShownLength(std::string_view host_name) {
  return HostNameToCp437(host_name).size();
}

void DosTerminate(int code) {
  _exit(code & 0xFF);
}

}  // namespace tenvo
