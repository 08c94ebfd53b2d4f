// Runs a program (normally the built tenvo) as a child process and captures what it wrote to
// standard output and its exit code, for byte-exact end-to-end comparisons.
#ifndef TENVO_TESTS_SUPPORT_RUN_TENVO_H_
#define TENVO_TESTS_SUPPORT_RUN_TENVO_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tenvo::testing {

struct RunOptions {
  std::string cwd;  // working directory of the child
  // Set (value) or unset (nullopt) in the child's environment. LC_ALL is C unless set here,
  // so that the console bytes do not depend on the locale of whoever runs the tests.
  std::map<std::string, std::optional<std::string>> env;
  std::string program;              // empty: the built tenvo
  bool close_stdout_early = false;  // stdout is a pipe whose reader left
  bool stdin_from_null = true;
  bool stdin_silent_pipe = false;    // stdin is a pipe that stays open and never delivers
  int signal_after_ms = -1;          // send signal_number to the child this long after its start,
  bool signal_after_output = false;  // or, when set, after the first bytes it wrote
  // Or send it once this many bytes of standard output have been read: a point in the run
  // that does not depend on how fast the machine is.
  long signal_after_bytes = -1;
  int signal_number = 15;
};

struct RunResult {
  std::string out;     // standard output bytes
  std::string err;     // standard error bytes
  int exit_code = -1;  // exit status, or 128 + signal
};

RunResult RunTenvo(const std::vector<std::string>& args, const RunOptions& options);

// Path of the built program under test.
std::string TenvoBinary();

// The command words that start a program: the program alone, or, for a program built for the
// target of a cross build, the target's emulator first. RunTenvo starts every program so.
std::vector<std::string> CommandFor(const std::string& program);
// The same as a shell command: each word in single quotes, separated by blanks.
std::string ShellCommandFor(const std::string& program);
// The name the host shows for the running program (/proc/PID/comm): its file's name, or the
// emulator's, cut to 15 characters.
std::string ProcessNameOf(const std::string& program);

// Under an emulator (qemu-user runs posix_spawn's vfork as a plain fork) a program that
// cannot be started is seen by the program as started and ended with 127, so the "not found"
// report it makes for it never comes. Tests check that report only where it can come, and
// say so where it cannot.
bool StartFailuresAreSeen();
constexpr const char* kEmulatedStartDifference =
    "under the emulator the program cannot see that a child failed to start (qemu-user runs "
    "posix_spawn's vfork as a fork), so its 'not found' report was not checked";

// The exact console texts the program prints.
std::string Banner();
std::string Separator();  // 79 bytes of 0xC4 and CR LF
std::string UsageBlock();
std::string ErrorReport(int code);        // usage block, number line and message
std::string PathTooLongReport(int code);  // the same for a path longer than 255 characters
// The last line on standard error after a warning or an error, with its line end.
std::string CountsLine(int listed, int archives, int images, int undescribed, int warnings);
std::string NoFilesCounts();  // the same for a run that listed nothing
// Standard error after a usage error: what was wrong, the usage line and the counts.
std::string UsageErrorLines(const std::string& what);

}  // namespace tenvo::testing

#endif  // TENVO_TESTS_SUPPORT_RUN_TENVO_H_
