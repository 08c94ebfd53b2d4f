// Running a child program on Windows, and the user's break around it.
//
// The child runs in a job object of its own, so that its time limit and a stop of the run end
// it and everything it started; the console's break events end the run once it has ended.
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/command_quoting.h"
#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/win32_internal.h"

namespace tenvo {
namespace {

std::atomic<bool> break_requested{false};
std::atomic<DWORD> break_event{CTRL_C_EVENT};
std::atomic<bool> child_running{false};
std::atomic<HANDLE> running_job{nullptr};
void (*break_handler)() = nullptr;
// The archive path of the next line, quoted for cmd.exe, and the byte that marks its place.
std::wstring quoted_archive;
constexpr char kArchiveMark = '\x01';
constexpr DWORD kWatchIntervalMs = 20;
// cmd.exe's exit code for a command it found no program for.
constexpr DWORD kCmdCommandNotFound = 9009;
// The lowest NTSTATUS of error severity.
constexpr DWORD kAbnormalEndStatus = 0xC0000000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  break_event = event;
  break_requested = true;
  // A stop of the run ends the child and everything it started.
  if (HANDLE job = running_job.load()) TerminateJobObject(job, 255);
  // After a close, logoff or shutdown the process ends as soon as this returns: wait here
  // until the program has ended the run itself.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
  return TRUE;
}

std::wstring SystemInterpreter() {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"cmd.exe";
  return std::wstring(dir, n) + L"\\cmd.exe";
}

// The archive's host path, its own UTF-16 name when the search found it.
std::wstring ArchiveHostPath(const Str255& dos_path) {
  std::wstring host;
  if (win::ToHostPath(dos_path.View(), host) != 0) host = win::OemToWide(dos_path.View());
  return host;
}

HANDLE held_archive = INVALID_HANDLE_VALUE;  // the archive of the next child, held open
// The archive's host path as the sysop knows it, and the path by which the child gets it, for
// the child's messages.
std::string held_subject;
std::string held_path;

void ReleaseHeldArchive() {
  // Closed first: the handle shares no deletion, so the link could not go while it is open.
  if (held_archive != INVALID_HANDLE_VALUE) CloseHandle(held_archive);
  held_archive = INVALID_HANDLE_VALUE;
  win::RemoveLinkForChild();
  held_subject.clear();
  held_path.clear();
}

// The path by which a child gets the archive. The archive is held open, sharing reading only,
// until the child has run: no other program can change, rename or delete it meanwhile, so
// what the child reads is the file the program found. The path is a hard link under the
// archive's own name, in a private folder that holds nothing else: the extractor's messages
// name the archive, and a name it tries beside it (unzip given "GAME" that is no ZIP would
// read "GAME.zip" beside it instead) is found nowhere. Where no link can be made (the
// archive is on another volume than the temp folder, or on one without hard links) it is
// the archive's own path.
std::wstring HostPathForChild(const Str255& dos_path) {
  ReleaseHeldArchive();
  std::wstring host = ArchiveHostPath(dos_path);
  held_subject = HostPathForMessage(dos_path);
  held_path = win::WideToOem(host);
  held_archive = CreateFileW(host.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held_archive == INVALID_HANDLE_VALUE) return host;
  std::size_t slash = host.find_last_of(L"\\/");
  std::wstring link =
      win::LinkForChild(slash == std::wstring::npos ? host : host.substr(slash + 1), host);
  if (!link.empty()) held_path = win::WideToOem(link);
  return link.empty() ? host : link;
}

std::wstring ScratchPath(std::string_view name) {
  return win::InScratchFolder(win::OemToWide(name));
}

// Passes on what the child wrote to its standard error, line by line, to the sysop's channel.
class ErrorRelay {
 public:
  ErrorRelay(std::string subject, std::string handed, std::string program)
      : lines_(std::move(subject), std::move(handed), std::move(program)) {}
  ~ErrorRelay() {
    if (read_end_ != nullptr) CloseHandle(read_end_);
  }
  ErrorRelay(const ErrorRelay&) = delete;
  ErrorRelay& operator=(const ErrorRelay&) = delete;
  // The pipe's end for the child, inheritable; INVALID_HANDLE_VALUE when none could be made.
  HANDLE Open() {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end_, &write_end, &sa, 64 * 1024)) {
      read_end_ = nullptr;
      return INVALID_HANDLE_VALUE;
    }
    SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
    return write_end;
  }
  void Drain(bool at_end) {
    if (read_end_ == nullptr) return;
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(read_end_, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
        break;
      }
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(read_end_, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                    nullptr) ||
          got == 0) {
        break;
      }
      lines_.Take(std::string_view(buffer, got));
    }
    if (at_end) lines_.Finish();
  }

 private:
  HANDLE read_end_ = nullptr;
  ChildErrorLines lines_;
};

bool ScratchFileTooLarge() {
  if (win::ScratchFolderOverBound()) return true;
  for (std::string_view name : {std::string_view("FILE_ID.DIZ"), std::string_view("DESC.SDI")}) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!IsScratchName(name)) continue;
    if (GetFileAttributesExW(ScratchPath(name).c_str(), GetFileExInfoStandard, &data)) {
      std::int64_t size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      if (size > kChildFileSizeLimit) return true;
    }
  }
  return false;
}

// Ends everything in the job and waits until it has gone: a process's termination is only
// begun when TerminateJobObject returns, and a process of the job that still ran would go on
// writing in the working directory while the run went on. Bounded, so that a host that never
// reports the count cannot hold the run.
void EndJob(HANDLE job, UINT code) {
  TerminateJobObject(job, code);
  constexpr ULONGLONG kEndWaitMs = 10 * 1000;
  ULONGLONG until = GetTickCount64() + kEndWaitMs;
  for (;;) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION counts{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &counts, sizeof counts,
                                   nullptr) ||
        counts.ActiveProcesses == 0 || GetTickCount64() >= until) {
      return;
    }
    Sleep(10);
  }
}

// A process attribute list that names the only handles a child inherits. Where the host
// cannot make one, Ready is false and the child is started without it.
class HandleList {
 public:
  HandleList(HANDLE* handles, std::size_t count) : handles_(handles), count_(count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    if (size == 0) return;
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    initialized_ = true;
    ready_ = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_,
                                       count_ * sizeof(HANDLE), nullptr, nullptr) != FALSE;
  }
  ~HandleList() {
    if (initialized_) DeleteProcThreadAttributeList(Attributes());
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  bool Ready() const { return ready_; }
  LPPROC_THREAD_ATTRIBUTE_LIST Attributes() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

 private:
  HANDLE* handles_;
  std::size_t count_;
  std::vector<char> storage_;
  bool initialized_ = false;
  bool ready_ = false;
};

HANDLE OpenNul(DWORD access) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                     nullptr);
}

}  // namespace

Str255 CommandInterpreter() {
  Str255 comspec = GetEnvValue("COMSPEC");
  return comspec.Empty() ? Str255(win::WideToOem(SystemInterpreter())) : comspec;
}

std::string QuotedHostPath(const Str255& dos_path) {
  // The line holds a mark where the path goes; the run puts the path's own UTF-16 text
  // there, so that a name the code page cannot show still reaches the extractor whole.
  quoted_archive = CmdQuoted(HostPathForChild(dos_path));
  return std::string(1, kArchiveMark);
}

bool InterpreterIsTheSystems() {
  return win::SystemInterpreterInForce();
}

// Starts COMMAND (PROGRAM, or NAME found as the host finds programs when PROGRAM is empty)
// and waits for it, in a job of its own. A program that cannot be started is one warning to
// the sysop, however often it is tried; so is a command that cmd.exe found no program for,
// when NOT_FOUND_WORD names the command's program (cmd.exe's runs only). SHOWN_PROGRAM names
// the program in the lines of its messages.
ChildEnd StartAndWait(const std::wstring& program, const std::wstring& name, std::wstring command,
                      int time_limit_seconds, std::string_view shown_program,
                      std::string_view not_found_word) {
  SetEndingSignal(Str255());
  PollBreak();
  ForgetExaminedFile();

  HANDLE nul_in = OpenNul(GENERIC_READ);
  HANDLE nul_out = OpenNul(GENERIC_WRITE);
  // The child's standard error comes back through a pipe, to be filtered on its way.
  ErrorRelay relay(held_subject, held_path, std::string(shown_program));
  HANDLE error_out = relay.Open();
  if (error_out == INVALID_HANDLE_VALUE) error_out = OpenNul(GENERIC_WRITE);

  STARTUPINFOEXW six{};
  STARTUPINFOW& si = six.StartupInfo;
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nul_in;
  si.hStdOutput = nul_out;
  si.hStdError = error_out;
  // The child inherits its three standard handles and nothing else: not a handle the caller
  // left inheritable for the program (an upload hook's open database, a pipe to the board).
  HANDLE inherited[] = {nul_in, nul_out, error_out};
  HandleList handle_list(inherited, 3);
  DWORD creation = CREATE_SUSPENDED;
  if (handle_list.Ready()) {
    six.lpAttributeList = handle_list.Attributes();
    si.cb = sizeof six;
    creation |= EXTENDED_STARTUPINFO_PRESENT;
  }

  // The child runs in a job of its own: the time limit and a stop of the run end it and
  // everything it started, and closing the job's last handle ends them too.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  PROCESS_INFORMATION pi{};
  // It runs in the run's scratch folder, never in the sysop's current directory.
  const std::wstring& folder = win::ScratchFolder();
  BOOL started =
      CreateProcessW(program.empty() ? nullptr : program.c_str(), command.data(), nullptr, nullptr,
                     TRUE, creation, nullptr, folder.empty() ? nullptr : folder.c_str(), &si, &pi);
  DWORD start_error = started ? 0 : GetLastError();
  CloseHandle(nul_in);
  CloseHandle(nul_out);
  CloseHandle(error_out);
  if (!started) {
    if (job != nullptr) CloseHandle(job);
    bool missing = start_error == ERROR_FILE_NOT_FOUND || start_error == ERROR_PATH_NOT_FOUND;
    WarnProgramNotStarted(win::WideToOem(name), missing ? "program not found"
                                                        : "cannot be started (Windows error " +
                                                              std::to_string(start_error) + ")");
    ReleaseHeldArchive();
    SetDosError(missing ? kDosFileNotFound : kDosGeneralFailure);
    return ChildEnd::kNotStarted;
  }
  // Where a job cannot be given (an older host that nests none), the child alone is stopped.
  if (job != nullptr && !AssignProcessToJobObject(job, pi.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  child_running = true;
  running_job = job;
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  if (break_requested && job != nullptr) TerminateJobObject(job, 255);

  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(time_limit_seconds) * 1000;
  bool stopped = false, over_bound = false;
  for (;;) {
    DWORD waited = WaitForSingleObject(pi.hProcess, kWatchIntervalMs);
    relay.Drain(false);
    if (waited != WAIT_TIMEOUT) break;
    over_bound = ScratchFileTooLarge();
    if (GetTickCount64() >= deadline || over_bound) {
      stopped = true;
      if (job != nullptr) {
        EndJob(job, 1);
      } else {
        TerminateProcess(pi.hProcess, 1);
      }
      WaitForSingleObject(pi.hProcess, INFINITE);
      break;
    }
  }
  // The run goes on only when nothing the child started is left.
  if (job != nullptr) {
    running_job = nullptr;
    EndJob(job, 1);
    CloseHandle(job);
  }
  DWORD exit_code = 0;
  if (stopped || !GetExitCodeProcess(pi.hProcess, &exit_code)) exit_code = 0;
  if (exit_code == kCmdCommandNotFound && !not_found_word.empty()) {
    WarnProgramNotStarted(not_found_word, "program not found");
  }
  CloseHandle(pi.hProcess);
  ReleaseHeldArchive();
  relay.Drain(true);
  child_running = false;
  SetDosError(0);
  PollBreak();
  // A child as fast as the watch may have left too much and ended between two looks.
  if (over_bound || (!stopped && win::ScratchFolderOverBound())) return ChildEnd::kOverBound;
  if (stopped) return ChildEnd::kStopped;
  // An exit code of error severity is the status of an exception that ended the process (an
  // access violation is 0xC0000005); cmd.exe passes its command's on. What such a child wrote
  // may be cut anywhere.
  if (exit_code >= kAbnormalEndStatus) {
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(exit_code));
    SetEndingSignal(Str255(text));
    return ChildEnd::kSignalled;
  }
  return ChildEnd::kFinished;
}

ChildEnd RunProgram(const Str255& interpreter, std::string_view line, int time_limit_seconds) {
  std::wstring command = win::OemToWide(CmdCommandLine(interpreter.View(), line));
  std::size_t mark = command.rfind(static_cast<wchar_t>(kArchiveMark));
  if (mark != std::wstring::npos) command.replace(mark, 1, quoted_archive);
  // A bare name is found as the host finds programs; a path is used as it is.
  std::wstring name = win::OemToWide(interpreter.View());
  std::wstring program = name.find_first_of(L"\\/:") == std::wstring::npos ? L"" : name;
  // The command's first word, for the warning when cmd.exe finds no program for it.
  std::string_view first = line;
  first.remove_prefix(std::min(first.find_first_not_of(" \t"), first.size()));
  first = first.substr(0, first.find_first_of(" \t"));
  // Its messages are named after the command's program (a quoted path's too), or after the
  // interpreter.
  std::string shown = first.empty() ? interpreter.ToStd() : std::string(first);
  if (!first.empty() && first.front() == '"') {
    std::string_view rest = line.substr(line.find('"') + 1);
    shown = std::string(rest.substr(0, rest.find('"')));
    first = {};  // a quoted path: cmd.exe's own words
  }
  return StartAndWait(program, name, std::move(command), time_limit_seconds, shown, first);
}

// The words' program is started itself when it is an .exe that cmd.exe would run for them: its
// arguments are the words, the archive's host path and the last argument, each read back whole
// by the C runtime's rules, so no character of a name reaches any interpreter. Anything else
// (a script, a built-in command, a word cmd.exe would expand, a program not found) is the line
// cmd.exe runs, as for any other command.
ChildEnd RunProgramWords(const Str255& words, const Str255& file, const Str255& last,
                         int time_limit_seconds) {
  std::vector<std::string_view> store;
  std::string_view text = words.View();
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) store.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::wstring program;
  if (store.empty() || text.find('%') != std::string_view::npos ||
      !win::FindProgramToStart(store.front(), program)) {
    std::string line = words.ToStd() + " " + QuotedHostPath(file) + " " + last.ToStd();
    return RunProgram(CommandInterpreter(), line, time_limit_seconds);
  }
  std::wstring command;
  for (std::string_view word : store) command += WindowsArgument(win::OemToWide(word)) + L" ";
  command +=
      WindowsArgument(HostPathForChild(file)) + L" " + WindowsArgument(win::OemToWide(last.View()));
  return StartAndWait(program, program, std::move(command), time_limit_seconds, store.front(), {});
}

void SetBreakHandler(void (*handler)()) {
  break_handler = handler;
}

void InstallBreakSignals() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

Str255 BreakName() {
  switch (break_event.load()) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console's closing";
    case CTRL_LOGOFF_EVENT:
      return "the user's logoff";
    default:
      return "the system's shutdown";
  }
}

void PollBreak() {
  if (break_requested && !child_running && break_handler != nullptr) {
    break_requested = false;
    break_handler();
  }
}

}  // namespace tenvo
