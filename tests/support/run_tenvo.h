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
  std::string cwd;                                     // working directory of the child
  std::map<std::string, std::optional<std::string>> env;  // set (value) or unset (nullopt)
  std::string program;                                 // empty: the built tenvo
  bool close_stdout_early = false;                     // stdout is a pipe whose reader left
  bool stdin_from_null = true;
  bool stdin_silent_pipe = false;  // stdin is a pipe that stays open and never delivers
  int signal_after_ms = -1;      // send signal_number to the child this long after its start,
  bool signal_after_output = false;  // or, when set, after the first bytes it wrote
  int signal_number = 15;
};

struct RunResult {
  std::string out;      // standard output bytes
  std::string err;      // standard error bytes
  int exit_code = -1;   // exit status, or 128 + signal
};

RunResult RunTenvo(const std::vector<std::string>& args, const RunOptions& options);

// Path of the built program under test.
std::string TenvoBinary();

// The exact console texts the program prints.
std::string Banner();
std::string Separator();  // 79 bytes of 0xC4 and CR LF
std::string UsageBlock();
std::string ErrorReport(int code);  // usage block, number line and message
std::string PathTooLongReport(int code);  // the same for a path longer than 255 characters

}  // namespace tenvo::testing

#endif  // TENVO_TESTS_SUPPORT_RUN_TENVO_H_
