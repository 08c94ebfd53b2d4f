// A stand-in for a Windows extractor, for the end-to-end tests: the real ones cannot run on
// the build machine. The configuration names it with a mode; the program then adds the
// archive's path and the member, as for every extractor.
//   describe ARCHIVE MEMBER   writes MEMBER (FILE_ID.DIZ only) holding the archive path
//                             exactly as it arrived, and the whole command line beside it
//   hang ARCHIVE MEMBER       for FILE_ID.DIZ starts a grandchild that beats, then waits for
//                             ever; for any other member ends at once
//   beat FILE                 appends a byte to FILE every 50 ms, for ever
//   fail ARCHIVE MEMBER       ends with exit code 3 and writes nothing
//   noisy ARCHIVE MEMBER      writes a message with ESC, BEL and a lone CR to its standard
//                             error, in two pieces that part a CR from its LF, then a line
//                             naming ARCHIVE, and nothing else
//   plant ARCHIVE MEMBER      for an archive named FIRST.*, leaves a folder FILE_ID.DIZ
//                             holding a file, and a hard link DESC.SDI to the file that
//                             TENVO_STAND_IN_LINK names; for any other, as describe
//   args ARCHIVE MEMBER       as describe, and appends to arguments.txt the name of the
//                             program that started it and each argument in [ ]
//   handed ARCHIVE MEMBER     reports what it was handed: reads ARCHIVE.zip when that exists
//                             beside it (as unzip does for an archive that is no ZIP), else
//                             ARCHIVE, and writes FILE_ID.DIZ holding its first line after
//                             the first 4 bytes, whether ARCHIVE could be opened for writing
//                             ("locked" or "writable") and how many entries its folder holds
//                             (with TENVO_STAND_IN_PAUSE_MS set, it keeps ARCHIVE open
//                             that long first, as a slow extractor reads it)
//   crash ARCHIVE MEMBER      writes MEMBER in part and ends with the status of an access
//                             violation (0xC0000005), as a crashed extractor does
//   /D ...                    as an interpreter that COMSPEC names: notes its command line in
//                             interpreter.txt, and ends
// The command line and the heartbeat go to the folder that TENVO_STAND_IN_LOG names (the
// current directory, which is the run's scratch folder, when it is unset).
//   bridge KEY ARCHIVE MEMBER runs a Linux extractor under Wine: sh.exe beside this program
//                             (a Linux shell, which Wine starts as it starts a Windows
//                             program) with the script that bridge.txt there names, KEY,
//                             ARCHIVE and MEMBER; Wine cannot wait for a Linux program, so
//                             the script ends by making tenvo-bridge.done, which this waits
//                             for and removes
// One mode plays another program of the board beside the run:
//   hold SHARING FILE [TRIGGER MS]
//                             opens FILE and keeps it open: SHARING "none" as an upload's
//                             writer holds it (writing, sharing nothing), "read" as a
//                             download holds it (fopen "rb": reading, sharing reading and
//                             writing but no deletion). Then writes FILE.held, and ends
//                             MS milliseconds after TRIGGER exists, or after 60 s
// Two modes check what the host itself delivers, apart from the program:
//   await-break               with a console control handler of its own, writes "ready" and
//                             waits 10 s for a Ctrl-Break: exit code 42 when one came, 0 if not
//   overflow                  with a vectored exception handler of its own and a stack
//                             reserve of 64 KiB, runs its stack out; the handler writes
//                             "called", uses half the reserve, writes "handled" and ends
//                             with exit code 42
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
// clang-format on

#include <string>

namespace {

std::string Oem(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

void WriteWhole(const std::wstring& name, const std::string& bytes, bool append = false) {
  HANDLE file = CreateFileW(name.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(file);
}

BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_BREAK_EVENT) ExitProcess(42);
  return FALSE;
}

// Uses half the reserve asked for, as writing a report does, before it ends the process.
__attribute__((noinline)) void UseHalfTheReserve() {
  volatile char block[32 * 1024];
  for (std::size_t i = 0; i < sizeof block; i += 512) block[i] = 1;
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "handled\r\n", 9, &n, nullptr);
  ExitProcess(42);
}

LONG WINAPI OnException(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "called\r\n", 8, &n, nullptr);
    UseHalfTheReserve();
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

volatile int keep_going = 1;

int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return keep_going ? Recurse(depth + 1) + frame[0] : 0;
}

// A name in the log folder.
std::wstring Logged(const std::wstring& name) {
  wchar_t dir[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"TENVO_STAND_IN_LOG", dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return name;
  return std::wstring(dir, n) + L"\\" + name;
}

// The file name of the program that started this one: cmd.exe for a line it ran.
std::wstring ParentName() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return L"?";
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD self = GetCurrentProcessId(), parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  }
  std::wstring name = L"?";
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == parent) name = entry.szExeFile;
  }
  CloseHandle(snapshot);
  return name;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) return 2;
  std::wstring mode = argv[1];
  if (mode == L"/D") {
    WriteWhole(Logged(L"interpreter.txt"), Oem(GetCommandLineW()) + "\r\n", true);
    return 0;
  }
  if (mode == L"await-break") {
    SetConsoleCtrlHandler(OnControl, TRUE);
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ready\r\n", 7, &n, nullptr);
    Sleep(10000);
    return 0;
  }
  if (mode == L"overflow") {
    ULONG reserve = 64 * 1024;
    SetThreadStackGuarantee(&reserve);
    AddVectoredExceptionHandler(1, OnException);
    return Recurse(0);
  }
  if (argc < 3) return 2;
  if (mode == L"hold" && argc >= 4) {
    bool writer = std::wstring(argv[2]) == L"none";
    std::wstring file = argv[3];
    HANDLE held = CreateFileW(file.c_str(), writer ? GENERIC_WRITE : GENERIC_READ,
                              writer ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 2;
    WriteWhole(file + L".held", "held\r\n");
    std::wstring trigger = argc >= 6 ? argv[4] : L"";
    DWORD linger = argc >= 6 ? static_cast<DWORD>(_wtoi(argv[5])) : 0;
    for (int waited = 0; waited < 60 * 1000; waited += 10) {
      if (!trigger.empty() && GetFileAttributesW(trigger.c_str()) != INVALID_FILE_ATTRIBUTES) {
        Sleep(linger);
        break;
      }
      Sleep(10);
    }
    CloseHandle(held);
    return 0;
  }
  if (mode == L"beat") {
    for (;;) {
      WriteWhole(argv[2], "x", true);
      Sleep(50);
    }
  }
  if (argc < 4) return 2;
  std::wstring archive = argv[argc - 2];
  std::wstring member = argv[argc - 1];
  if (mode == L"fail") return 3;
  if (mode == L"noisy") {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD n = 0;
    const char first[] = "bad\x1b[2Jname\x07\rforged\r";
    const char second[] = "\nend\tof it\r\n";
    WriteFile(error, first, sizeof first - 1, &n, nullptr);
    Sleep(100);
    WriteFile(error, second, sizeof second - 1, &n, nullptr);
    // And the archive by the path it was handed (the tests' names are ASCII).
    std::string named = "cannot read ";
    for (wchar_t c : archive) named += static_cast<char>(c);
    named += "\r\n";
    WriteFile(error, named.data(), static_cast<DWORD>(named.size()), &n, nullptr);
    return 0;
  }
  if (mode == L"hang" && member == L"FILE_ID.DIZ") {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" beat \"" + Logged(L"heartbeat.txt") + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                       &pi)) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
    Sleep(INFINITE);
  }
  if (mode == L"hang") return 3;
  if (mode == L"bridge" && argc == 5) {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self, n);
    dir.erase(dir.rfind(L'\\') + 1);
    HANDLE names = CreateFileW((dir + L"bridge.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    char script[MAX_PATH] = {};
    DWORD got = 0;
    if (names == INVALID_HANDLE_VALUE) return 2;
    ReadFile(names, script, MAX_PATH - 1, &got, nullptr);
    CloseHandle(names);
    std::string text(script, got);
    std::wstring sh = dir + L"sh.exe";
    std::wstring command = L"\"" + sh + L"\" " + std::wstring(text.begin(), text.end()) + L" " +
                           argv[2] + L" \"" + archive + L"\" " + member;
    DeleteFileW(L"tenvo-bridge.done");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(sh.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &si, &pi)) {
      return 2;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int waited = 0; waited < 60 * 1000; waited += 20) {
      if (DeleteFileW(L"tenvo-bridge.done")) return 0;
      Sleep(20);
    }
    return 2;
  }
  if (mode == L"plant" && archive.find(L"FIRST.") != std::wstring::npos) {
    CreateDirectoryW(L"FILE_ID.DIZ", nullptr);
    WriteWhole(L"FILE_ID.DIZ\\inner.txt", "x");
    wchar_t target[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"TENVO_STAND_IN_LINK", target, MAX_PATH);
    if (n > 0 && n < MAX_PATH) CreateHardLinkW(L"DESC.SDI", target, nullptr);
    return 0;
  }
  if (mode == L"crash") {
    WriteWhole(member, "Cut sho");
    TerminateProcess(GetCurrentProcess(), 0xC0000005);
  }
  if (mode == L"handed") {
    if (member != L"FILE_ID.DIZ") return 0;
    std::wstring source = archive + L".zip";
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) source = archive;
    std::string line;
    HANDLE file = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      char bytes[64] = {};
      DWORD got = 0;
      ReadFile(file, bytes, sizeof bytes, &got, nullptr);
      wchar_t pause[16];
      DWORD n = GetEnvironmentVariableW(L"TENVO_STAND_IN_PAUSE_MS", pause, 16);
      if (n > 0 && n < 16) Sleep(static_cast<DWORD>(_wtoi(pause)));
      CloseHandle(file);
      if (got > 4) line.assign(bytes + 4, got - 4);
      line = line.substr(0, line.find_first_of("\r\n"));
    }
    HANDLE writer = CreateFileW(archive.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    bool writable = writer != INVALID_HANDLE_VALUE;
    if (writable) CloseHandle(writer);
    int entries = 0;
    std::wstring folder = archive.substr(0, archive.find_last_of(L"\\/") + 1);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..") ++entries;
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    WriteWhole(member, line + (writable ? " writable " : " locked ") + std::to_string(entries) +
                           " in folder\r\n");
    return 0;
  }
  if (mode == L"args") {
    std::string logged = "from " + Oem(ParentName()) + "\r\n";
    for (int i = 1; i < argc; ++i) logged += "[" + Oem(argv[i]) + "]\r\n";
    WriteWhole(Logged(L"arguments.txt"), logged, true);
    if (member == L"FILE_ID.DIZ") WriteWhole(member, "Got " + Oem(archive) + "\r\n");
    return 0;
  }
  if (mode == L"describe" || mode == L"plant") {
    WriteWhole(Logged(L"command-line.txt"), Oem(GetCommandLineW()) + "\r\n", true);
    if (member == L"FILE_ID.DIZ") WriteWhole(member, "Got " + Oem(archive) + "\r\n");
    return 0;
  }
  return 2;
}
