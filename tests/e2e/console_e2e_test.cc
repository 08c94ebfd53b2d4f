// The console as a sysop sees it: when the locale's character set is UTF-8 the separator is a
// box line, on a terminal, in a pipe and in a log file alike; in any other locale the
// program's exact bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// Runs tenvo without arguments with standard output on a pseudo-terminal.
std::string OutputOnTerminal(const char* locale) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pty";
  std::string slave_name = ptsname(master);
  std::vector<std::string> command = CommandFor(TenvoBinary());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int slave = open(slave_name.c_str(), O_RDWR);
    dup2(slave, 1);
    setenv("LC_ALL", locale, 1);
    execv(argv[0], argv.data());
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

// The banner as it reaches a UTF-8 console: the separator as U+2500, the rest as it is.
std::string Utf8Banner() {
  std::string banner = Banner();
  std::size_t at = banner.find(std::string(79, '\xC4'));
  return banner.replace(at, 79, BoxLine());
}

TEST(ConsoleE2eTest, SeparatorOnATerminalFollowsTheLocale) {
  std::string out = OutputOnTerminal("C.UTF-8");
  EXPECT_NE(out.find(BoxLine()), std::string::npos) << out;
  EXPECT_EQ(out.find('\xC4'), std::string::npos);
  out = OutputOnTerminal("C");
  EXPECT_NE(out.find(std::string(79, '\xC4')), std::string::npos);
}

TEST(ConsoleE2eTest, SeparatorInAPipeFollowsTheLocale) {
  // The character set comes from LC_ALL, else LC_CTYPE, else LANG, as the C library reads
  // them; an unknown locale is the C locale.
  using Env = std::map<std::string, std::optional<std::string>>;
  struct Case {
    const char* what;
    Env env;
    bool utf8;
  } cases[] = {
      {"LC_ALL=C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, true},
      {"LC_ALL=C", {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}, false},
      {"LC_ALL=POSIX", {{"LC_ALL", "POSIX"}}, false},
      {"LANG=C.UTF-8 alone", {{"LC_ALL", std::nullopt}, {"LANG", "C.UTF-8"}}, true},
      {"LC_CTYPE=C.UTF-8 over LANG=C",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}},
       true},
      {"LC_CTYPE=C over LANG=C.UTF-8",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}},
       false},
      {"no locale variables",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", std::nullopt}},
       false},
      {"a locale that is not there", {{"LC_ALL", "xx_XX.UTF-8"}}, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult r = RunTenvo({}, {.cwd = dir.path(), .env = c.env});
    EXPECT_EQ(r.out, (c.utf8 ? Utf8Banner() : Banner()) + UsageBlock()) << c.what;
    EXPECT_EQ(r.exit_code, 255) << c.what;
  }
}

TEST(ConsoleE2eTest, SeparatorInALogFileFollowsTheLocale) {
  // `tenvo ... >> log`: the log of a UTF-8 session stays valid UTF-8.
  for (const char* locale : {"C.UTF-8", "C"}) {
    TempDir dir;
    std::string command = ShellCommandFor(TenvoBinary()) + " > console.log";
    RunResult r = RunTenvo({"-c", command},
                           {.cwd = dir.path(), .env = {{"LC_ALL", locale}}, .program = "/bin/sh"});
    EXPECT_EQ(r.exit_code, 255) << locale;
    std::string expected = std::string(locale) == "C" ? Banner() : Utf8Banner();
    EXPECT_EQ(ReadFileBytes(dir / "console.log"), expected + UsageBlock()) << locale;
  }
}

TEST(ConsoleE2eTest, CreditLineNamesTheHostTheProgramWasBuiltFor) {
  // The build names the host; this checks the name against the machine the tests (built
  // with the same compiler) were compiled for.
  const char* expected =
#if defined(__linux__) && defined(__x86_64__)
      "Linux x86-64";
#elif defined(__linux__) && defined(__aarch64__)
      "Linux arm64";
#elif defined(_WIN32) && defined(__x86_64__)
      "Windows x86-64";
#else
      nullptr;
#endif
  if (expected == nullptr) GTEST_SKIP() << "no known name for this host: " << TENVO_BUILT_FOR;
  TempDir dir;
  RunResult r = RunTenvo({}, {.cwd = dir.path()});
  std::string credit =
      std::string("\r\nWritten by Orlan; this edition runs on ") + expected + ".\r\n";
  EXPECT_NE(r.out.find(credit), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tenvo::testing
