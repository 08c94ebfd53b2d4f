// Runs a program as a child process on Windows and captures its standard output, standard
// error and exit code. Every run is bounded: one still running after two minutes is ended and
// reported as exit code -1.
#include <windows.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "tests/support/run_tenvo.h"

namespace tenvo::testing {
namespace {

constexpr DWORD kRunLimitMs = 120 * 1000;

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// One argument as the C run-time and CommandLineToArgvW read it back.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      out.append(backslashes * 2 + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

// The environment block of this process with the options' changes.
std::wstring Environment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::wstring, std::wstring> vars;  // upper-case name -> "Name=value"
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1) {
      std::wstring entry = p;
      std::size_t equals = entry.find(L'=', 1);
      std::wstring name = entry.substr(0, equals);
      for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
      vars[name] = entry;
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : changes) {
    std::wstring key = Wide(name);
    for (wchar_t& c : key) c = static_cast<wchar_t>(towupper(c));
    if (value) {
      vars[key] = Wide(name) + L"=" + Wide(*value);
    } else {
      vars.erase(key);
    }
  }
  std::wstring block;
  for (const auto& [name, entry] : vars) block += entry + L'\0';
  block += L'\0';
  return block;
}

// Reads what the pipe holds now, without waiting; false once its writers are gone.
bool ReadAvailable(HANDLE pipe, std::string& into) {
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
  while (available > 0) {
    char buf[65536];
    DWORD n = 0;
    if (!ReadFile(pipe, buf, std::min<DWORD>(available, sizeof buf), &n, nullptr)) return false;
    into.append(buf, n);
    available -= n;
  }
  return true;
}

}  // namespace

std::string TenvoBinary() {
  return TENVO_BINARY;
}

RunResult RunTenvo(const std::vector<std::string>& args, const RunOptions& options) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0) ||
      !CreatePipe(&err_read, &err_write, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);

  std::string program = options.program.empty() ? TenvoBinary() : options.program;
  std::wstring command = Quoted(Wide(program));
  for (const std::string& arg : args) command += L" " + Quoted(Wide(arg));
  std::wstring environment = Environment(options.env);
  std::wstring cwd = Wide(options.cwd);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out_write;
  si.hStdError = err_write;
  PROCESS_INFORMATION pi{};
  BOOL started =
      CreateProcessW(Wide(program).c_str(), command.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP,
                     environment.data(), cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(in);
  RunResult result;
  if (!started) {
    CloseHandle(out_read);
    CloseHandle(err_read);
    throw std::runtime_error("cannot start " + program);
  }
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  // A grandchild that outlives the program (an extractor left running) may keep the pipes
  // open; what counts is the program's own output, so stop soon after it has ended.
  ULONGLONG start = GetTickCount64();
  ULONGLONG exited_at = 0;
  // A break asked for (any signal number stands for Ctrl-Break here) goes to the child's
  // own process group, this long after its start or after its first output.
  bool break_due = options.signal_after_ms >= 0;
  ULONGLONG break_from = start;
  bool output_seen = false;
  bool out_open = true, err_open = true;
  for (;;) {
    std::size_t before = result.out.size() + result.err.size();
    if (out_open) out_open = ReadAvailable(out_read, result.out);
    if (err_open) err_open = ReadAvailable(err_read, result.err);
    bool got = result.out.size() + result.err.size() != before;
    ULONGLONG now = GetTickCount64();
    if (!output_seen && !result.out.empty()) {
      output_seen = true;
      if (options.signal_after_output) break_from = now;
    }
    if (break_due && exited_at == 0 && (output_seen || !options.signal_after_output) &&
        now - break_from >= static_cast<ULONGLONG>(options.signal_after_ms)) {
      GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pi.dwProcessId);
      break_due = false;
    }
    if (exited_at == 0 && WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) exited_at = now;
    if (exited_at != 0 && ((!out_open && !err_open) || (!got && now - exited_at > 200))) break;
    if (exited_at == 0 && now - start > kRunLimitMs) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, INFINITE);
      result.exit_code = -1;
      break;
    }
    if (!got) Sleep(10);
  }
  DWORD code = 0;
  if (result.exit_code != -1 || exited_at != 0) {
    if (GetExitCodeProcess(pi.hProcess, &code)) result.exit_code = static_cast<int>(code);
  }
  CloseHandle(out_read);
  CloseHandle(err_read);
  CloseHandle(pi.hProcess);
  return result;
}

}  // namespace tenvo::testing
