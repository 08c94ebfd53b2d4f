// The console as a sysop sees it: on a UTF-8 terminal the separator is a box line, anywhere
// else the program's exact bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// Runs tenvo without arguments with standard output on a pseudo-terminal.
std::string OutputOnTerminal(const char* locale) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pty";
  std::string slave_name = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    int slave = open(slave_name.c_str(), O_RDWR);
    dup2(slave, 1);
    setenv("LC_ALL", locale, 1);
    std::string program = TenvoBinary();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  for (;;) {
    struct pollfd pfd = {master, POLLIN, 0};
    if (poll(&pfd, 1, 5000) <= 0) break;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return out;
}

std::string BoxLine() {
  std::string line;
  for (int i = 0; i < 79; ++i) line += "\xE2\x94\x80";
  return line;
}

TEST(ConsoleE2eTest, SeparatorIsABoxLineOnAUtf8Terminal) {
  std::string out = OutputOnTerminal("C.UTF-8");
  EXPECT_NE(out.find(BoxLine()), std::string::npos) << out;
  EXPECT_EQ(out.find('\xC4'), std::string::npos);
}

TEST(ConsoleE2eTest, SeparatorKeepsItsBytesElsewhere) {
  std::string out = OutputOnTerminal("C");
  EXPECT_NE(out.find(std::string(79, '\xC4')), std::string::npos);
  TempDir dir;
  RunResult piped = RunTenvo({}, {.cwd = dir.path(), .env = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(piped.out, Banner() + UsageBlock());
}

}  // namespace
}  // namespace tenvo::testing
