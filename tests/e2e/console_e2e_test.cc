// The console as a sysop sees it: where the locale's character set is UTF-8 the report is
// shown converted from CP437, on a terminal and in a pipe or a log file alike, so the
// separator is a box line and no name can form a C1 control; in any other locale, the
// program's exact bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

using Env = std::map<std::string, std::optional<std::string>>;

// Runs tenvo with standard output on a pseudo-terminal in raw mode (so the terminal adds no
// CR of its own), LC_ALL=C unless the environment given says otherwise.
std::string OutputOnTerminal(const std::vector<std::string>& args, const std::string& cwd,
                             const Env& env) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pty";
  std::string slave_name = ptsname(master);
  std::vector<std::string> command = CommandFor(TenvoBinary());
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int slave = open(slave_name.c_str(), O_RDWR);
    struct termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    dup2(slave, 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C", 1);
    for (const auto& [name, value] : env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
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

// The banner as a UTF-8 terminal shows it: the separator as U+2500, the rest as it is.
std::string Utf8Banner() {
  std::string banner = Banner();
  std::size_t at = banner.find(std::string(79, '\xC4'));
  return banner.replace(at, 79, BoxLine());
}

// The character set comes from LC_ALL, else LC_CTYPE, else LANG, as the C library reads them;
// an unknown locale is the C locale. A terminal and a pipe get the same bytes.
TEST(ConsoleE2eTest, ATerminalShowsTheReportInTheLocalesCharacterSet) {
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
    EXPECT_EQ(OutputOnTerminal({}, dir.path(), c.env),
              (c.utf8 ? Utf8Banner() : Banner()) + UsageBlock())
        << c.what;
    RunResult r = RunTenvo({}, {.cwd = dir.path(), .env = c.env});
    EXPECT_EQ(r.out, (c.utf8 ? Utf8Banner() : Banner()) + UsageBlock()) << c.what << " (pipe)";
    EXPECT_EQ(r.exit_code, 255) << c.what;
  }
}

TEST(ConsoleE2eTest, ALogFileFollowsTheLocale) {
  // `tenvo ... >> log`: the log of a UTF-8 session stays valid UTF-8; in the C locale it
  // holds what the program wrote.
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

// A harmless name whose CP437 bytes are those of the C1 control CSI in UTF-8 ("\u252C\u00A2",
// CP437 0xC2 0x9B): in the C locale a pipe gets those bytes, as ever; in a UTF-8 locale a
// terminal and a pipe get the characters, and never the control. The folder, spelt by the
// host in UTF-8, reaches them as it is.
TEST(ConsoleE2eTest, AUtf8TerminalShowsNamesAsDosShowedThem) {
  TempDir dir;
  std::string folder = dir.MakeDir("\xC3\xA1rea");  // "área"
  dir.Write("\xC3\xA1rea/\xE2\x94\xAC\xC2\xA2.txt", "plain text\r\n");
  std::string shown_folder = DosForm(folder) + "\\";
  std::string pipe_name = "\xC2\x9B.TXT";
  std::string terminal_name = "\xE2\x94\xAC\xC2\xA2.TXT";
  auto report = [&](const std::string& banner, const std::string& name,
                    const std::string& separator) {
    return banner + "Processing: " + shown_folder + name + "\r\n" +
           "No description available for: " + shown_folder + name + ".\r\n" + separator +
           "Mission accomplished!\r\n";
  };
  std::vector<std::string> args = {folder, "files.bbs"};
  std::string terminal = OutputOnTerminal(args, dir.path(), {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(terminal, report(Utf8Banner(), terminal_name, BoxLine() + "\r\n"));
  EXPECT_EQ(terminal.find("\xC2\x9B"), std::string::npos);
  std::string listing = ReadFileBytes(dir / "files.bbs");
  std::filesystem::remove(dir / "files.bbs");
  RunResult piped = RunTenvo(args, {.cwd = dir.path(), .env = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(piped.out, terminal);
  EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), listing);
  std::filesystem::remove(dir / "files.bbs");
  piped = RunTenvo(args, {.cwd = dir.path(), .env = {{"LC_ALL", "C"}}});
  EXPECT_EQ(piped.out, report(Banner(), pipe_name, Separator()));
  // The listing is the same whoever reads the console.
  EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), listing);
}

// The help names the configuration file by its host path: a UTF-8 terminal gets it as the
// host spells it.
TEST(ConsoleE2eTest, TheHelpKeepsTheHostsSpellingOfAPath) {
  TempDir dir;
  std::string config = dir.Write("caf\xC3\xA9.cfg", "");
  std::string out =
      OutputOnTerminal({"--config", config, "--help"}, dir.path(), {{"LC_ALL", "C.UTF-8"}});
  EXPECT_NE(out.find("Configuration file: " + config + "\r\n"), std::string::npos) << out;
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
