// The extractor's run as a child process: its own session with no terminal, its time limit,
// the limit on what it may write, breaks that reach everything it started, and the start
// without a shell for a command of plain words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

using Env = std::map<std::string, std::optional<std::string>>;

// The program running as a child of the test: on a terminal of its own (a pseudo-terminal
// that is its controlling terminal and its standard streams), or with standard input from
// the null device and standard output and error into one pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;  // the terminal's master side, or the pipe's reading end
};

Child Start(const std::string& program, const Area& area, const Env& env, bool on_terminal) {
  Child child;
  int pipe_fds[2] = {-1, -1};
  if (on_terminal) {
    struct termios raw;
    cfmakeraw(&raw);  // the console's bytes pass as they are
    child.pid = forkpty(&child.out, nullptr, &raw, nullptr);
  } else {
    if (pipe(pipe_fds) != 0) return child;
    child.pid = fork();
    child.out = pipe_fds[0];
  }
  if (child.pid == 0) {
    if (!on_terminal) {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      dup2(pipe_fds[1], 1);
      dup2(pipe_fds[1], 2);
      close(pipe_fds[0]);
    }
    if (chdir(area.work.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C", 1);  // the console bytes are compared; env may set another locale
    for (const auto& [name, value] : env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    std::vector<std::string> store = CommandFor(program);
    store.insert(store.end(), {area.files, "files.bbs"});
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(store[0].c_str(), argv.data());
    _exit(127);
  }
  if (!on_terminal) close(pipe_fds[1]);
  return child;
}

// Reads the child's output to its end and waits for it. A child still running after the
// deadline is killed, and its exit code then reads -1.
std::pair<std::string, int> Finish(const Child& child, int seconds = 30) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool late = false;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      late = true;
      break;
    }
    struct pollfd fd = {child.out, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t got = read(child.out, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end of the pipe, or EIO once no one holds the terminal
    out.append(buffer, static_cast<std::size_t>(got));
  }
  if (late) kill(child.pid, SIGKILL);
  close(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (late) return {out, -1};
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

bool WaitForFile(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// True while any process of the group is there, a zombie included.
bool GroupExists(pid_t group) {
  return kill(-group, 0) == 0 || errno != ESRCH;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A script line that logs the process's id, parent, group, session and terminal (from
// /proc), where its standard input and output lead, and the name of its parent program.
std::string LogProcess(const std::string& log) {
  return "echo $$ $(cut -d' ' -f4-7 /proc/$$/stat) $(readlink /proc/$$/fd/0)"
         " $(readlink /proc/$$/fd/1) $(cat /proc/$PPID/comm) >> '" +
         log + "'\n";
}

// Run from a terminal, the extractor still has none: a session of its own without a
// controlling terminal, standard input and output on the null device. So an encrypted ZIP,
// for which unzip asks for the password on the terminal, costs its description and never
// holds up the run.
TEST(ChildRunE2eTest, ExtractorNeverReachesTheTerminal) {
  Area area;
  std::string secret = area.dir.Write("secret/FILE_ID.DIZ", "Secret description\r\n");
  std::string zip_command = "cd '" + area.dir / "secret" + "' && zip -q -P hush '" + area.files +
                            "/LOCKED.ZIP' FILE_ID.DIZ";
  ASSERT_EQ(std::system(zip_command.c_str()), 0) << "zip (Debian package zip) is needed";
  std::string locked = area.files + "/LOCKED.ZIP";
  SetLocalMtime(locked, 1995, 3, 14);
  std::string program =
      area.Program("tenvo", ReadFileBytes(std::string(TENVO_SOURCE_DIR) + "/config/tenvo.cfg"));
  // In the C locale the separator keeps its bytes on a terminal too.
  auto [out, exit_code] = Finish(Start(program, area, {{"LC_ALL", "C"}}, true));
  EXPECT_EQ(exit_code, 0) << out;
  EXPECT_EQ(out.find("password:"), std::string::npos) << out;
  EXPECT_TRUE(out.starts_with(Banner() + ProcessingLine(locked) + KindLine("ZIP"))) << out;
  // unzip's word on it, as one line naming the upload, and the counts after it.
  EXPECT_NE(out.find("\ntenvo: " + locked + ": unzip: "), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(NoDescriptionLine(locked) + Separator() + "Mission accomplished!\r\n" +
                            CountsLine(1, 0, 0, 1, 0)))
      << out;
  EXPECT_EQ(area.Listing(), kListingHeader +
                                Prefix("LOCKED.ZIP", std::filesystem::file_size(locked)) +
                                "No description available.\r\n");

  // What the extractor sees of itself, started directly and through the interpreter.
  for (bool through_shell : {false, true}) {
    std::string log = area.dir / (through_shell ? "shell.log" : "direct.log");
    std::string fake = area.Script("where.sh", LogProcess(log));
    std::string program_here = area.Program("tenvo", "unZIP=" + fake + "\r\n");
    Env env;
    if (through_shell) env["COMSPEC"] = "/bin/sh";
    Child child = Start(program_here, area, env, true);
    auto [run_out, run_exit] = Finish(child);
    EXPECT_EQ(run_exit, 0) << run_out;
    std::vector<std::string> seen = Words(ReadFileBytes(log));
    ASSERT_EQ(seen.size(), 16u) << ReadFileBytes(log);  // two runs, eight words each
    for (int run = 0; run < 2; ++run) {
      const std::string* w = seen.data() + 8 * run;
      // pid ppid pgrp session tty stdin stdout parent's name
      EXPECT_EQ(w[2], w[3]) << "a process group of the session's leader";
      EXPECT_NE(w[3], std::to_string(child.pid)) << "not the terminal's session";
      EXPECT_EQ(w[4], "0") << "no controlling terminal";
      EXPECT_EQ(w[5], "/dev/null");
      EXPECT_EQ(w[6], "/dev/null");
      if (through_shell) {
        EXPECT_EQ(w[7], "sh");
        EXPECT_EQ(w[1], w[3]) << "the shell leads the session";
      } else {
        EXPECT_EQ(w[7], ProcessNameOf(program)) << "started without a shell in between";
        EXPECT_EQ(w[0], w[3]) << "the extractor leads the session";
        EXPECT_EQ(w[1], std::to_string(child.pid));
      }
    }
    std::filesystem::remove(area.work + "/files.bbs");
  }
}

// An extractor still running at the time limit (here one second, from the configuration
// file) is stopped with everything it started; whatever it wrote is no description, the
// second member is not asked for, and the run goes on with the next file. That next file is
// an ARJ archive for the real 7-Zip, a compiled program started without a shell script, so
// that its own run is far inside the one second however loaded the machine.
TEST(ChildRunE2eTest, TimeLimitStopsTheWholeGroup) {
  ASSERT_EQ(std::system("command -v 7zz >/dev/null"), 0) << "7zz is not installed (Debian 7zip)";
  Area area;
  std::string calls = area.dir / "calls.log";
  std::string groups = area.dir / "groups.log";
  std::string fake =
      area.Script("slow.sh", "echo \"$(basename \"$1\") $2\" >> '" + calls +
                                 "'\n"
                                 "cut -d' ' -f5 /proc/$$/stat >> '" +
                                 groups +
                                 "'\n"
                                 "printf 'Half a descr' > \"$2\"; sleep 30 & sleep 30\n");
  for (bool through_shell : {false, true}) {
    std::filesystem::remove(calls);
    std::filesystem::remove(groups);
    std::filesystem::remove(area.work + "/files.bbs");
    std::string program =
        area.Program("tenvo", "TimeLimit=1\r\nunZIP=" + fake + "\r\nunARJ=7zz x -y -ssc-\r\n");
    std::string slow = area.AddFixture("none.zip", "SLOW.ZIP");
    std::string quick = area.AddFixture("diz.arj", "QUICK.ARJ");
    Env env;
    if (through_shell) env["COMSPEC"] = "/bin/sh";
    RunResult r = area.Run(program, env);
    EXPECT_EQ(r.exit_code, 0) << through_shell;
    std::string listing = area.Listing();
    EXPECT_NE(listing.find(Prefix("SLOW.ZIP", std::filesystem::file_size(slow)) +
                           "No description available.\r\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find(Prefix("QUICK.ARJ", std::filesystem::file_size(quick)) + kDizBody),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("Half"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(calls), "SLOW.ZIP FILE_ID.DIZ\n");  // DESC.SDI is not asked for
    std::vector<std::string> group = Words(ReadFileBytes(groups));
    ASSERT_EQ(group.size(), 1u);
    EXPECT_FALSE(GroupExists(std::stoi(group[0]))) << "a process of the group outlived it";
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  }
}

// A break (SIGTERM to the program, or SIGINT, which no longer reaches the extractor from the
// terminal) is passed on to the extractor's whole group; the program ends with 255 only once
// nothing of that group is left, a grandchild that ignores the break included (it is killed
// after a grace time).
TEST(ChildRunE2eTest, BreakReachesEverythingTheExtractorStarted) {
  // The grandchild makes the file that tells the test to send the break, once what it set up
  // (a trap) is in place.
  struct Case {
    int signal_number;
    const char* grandchild;
  } cases[] = {
      {SIGTERM, ": > STARTED; sleep 30"},
      {SIGINT, ": > STARTED; sleep 30"},
      {SIGTERM, "trap '' TERM; : > STARTED; while :; do sleep 1; done"},
  };
  for (const Case& c : cases) {
    Area area;
    std::string groups = area.dir / "groups.log";
    std::string started = area.dir / "started";
    std::string grandchild = c.grandchild;
    grandchild.replace(grandchild.find("STARTED"), 7, "'" + started + "'");
    std::string fake = area.Script("forks.sh", "cut -d' ' -f5 /proc/$$/stat > '" + groups + "'\n(" +
                                                   grandchild + ") &\nwait\n");
    std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
    std::string path = area.AddFixture("none.zip", "FORKS.ZIP");
    Child child = Start(program, area, {}, false);
    ASSERT_TRUE(WaitForFile(started)) << "the extractor never started";
    kill(child.pid, c.signal_number);
    auto [out, exit_code] = Finish(child);
    std::string what = std::to_string(c.signal_number) + " " + c.grandchild;
    EXPECT_EQ(exit_code, 255) << what;
    // The console keeps its bytes; standard error names the break and what the listing keeps.
    std::string signal_name = c.signal_number == SIGTERM ? "SIGTERM" : "SIGINT";
    EXPECT_EQ(out, Banner() + ProcessingLine(path) + KindLine("ZIP") + UsageBlock() +
                       "tenvo: stopped by " + signal_name + "; " +
                       std::filesystem::canonical(area.work).string() +
                       "/files.bbs keeps 0 complete entries\n" + NoFilesCounts())
        << what;
    std::vector<std::string> group = Words(ReadFileBytes(groups));
    ASSERT_EQ(group.size(), 1u);
    EXPECT_FALSE(GroupExists(std::stoi(group[0]))) << what;
  }
}

// A ZIP of a few dozen KiB whose FILE_ID.DIZ unpacks to 65 MiB: the real unzip may write 64
// MiB of it and is stopped there (SIGXFSZ), and the run goes on. The archive is made here,
// so that no such file lies in the source tree.
TEST(ChildRunE2eTest, WhatAnExtractorWritesIsBounded) {
  Area area;
  std::string bomb = area.files + "/BOMB.ZIP";
  std::string make =
      "python3 -c \"import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  with z.open('FILE_ID.DIZ', 'w', force_zip64=True) as f:\n"
      "    [f.write(bytes(1 << 20)) for _ in range(65)]\n\" '" +
      bomb + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "python3 is needed";
  ASSERT_LT(std::filesystem::file_size(bomb), 200u * 1024);
  area.AddFixture("diz.zip", "DIZ.ZIP");
  // The real unzip, and a record of its exit status and of what it left.
  std::string log = area.dir / "unzip.log";
  std::string wrapper =
      area.Script("unzip.sh",
                  "unzip -o -j -C -qq \"$1\" \"$2\"\necho \"$(basename \"$1\") $2 $? "
                  "$(stat -c %s \"$2\" 2>/dev/null)\" >> '" +
                      log + "'\nrm -f \"$2\"\n");
  std::string program = area.Program("tenvo", "unZIP=" + wrapper + "\r\n");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0);
  std::string logged = ReadFileBytes(log);
  EXPECT_NE(logged.find("BOMB.ZIP FILE_ID.DIZ 153 67108864\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("DIZ.ZIP FILE_ID.DIZ 0 "), std::string::npos) << logged;
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// 10,000 entries in the scratch folder are the most one extraction may leave: with one more
// its FILE_ID.DIZ is no description and the sysop is told; at the bound it is read.
TEST(ChildRunE2eTest, TenThousandEntriesAreTheMostOneExtractionLeaves) {
  for (int others : {9999, 10000}) {
    Area area;
    std::string fake =
        area.Script("many.sh",
                    "[ \"$2\" = FILE_ID.DIZ ] || exit 0\nprintf 'Many files\\r\\n' > FILE_ID.DIZ\n"
                    "i=0; while [ $i -lt " +
                        std::to_string(others) + " ]; do : > f$i; i=$((i+1)); done\n");
    std::string path = area.AddFixture("none.zip", "MANY.ZIP");
    RunResult r = area.Run(area.Program("tenvo", "unZIP=" + fake + "\r\n"));
    EXPECT_EQ(r.exit_code, 0) << others;
    bool over = others + 1 > 10000;
    EXPECT_EQ(area.Listing(), kListingHeader +
                                  Prefix("MANY.ZIP", std::filesystem::file_size(path)) +
                                  (over ? "No description available.\r\n" : "Many files\r\n"))
        << others;
    EXPECT_EQ(r.err.find(path + ": extraction stopped: it left more than 64 MiB or 10,000 entries "
                                "in the scratch folder\n") != std::string::npos,
              over)
        << others << "\n"
        << r.err;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << others;
  }
}

// An extractor starts with no core file allowed, whatever the program was allowed, so that a
// crashed one leaves no image of itself in the scratch folder.
TEST(ChildRunE2eTest, ExtractorStartsWithoutCoreFiles) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &saved), 0);
  rlimit allowed = saved;
  allowed.rlim_cur = saved.rlim_max;  // as much as this process may allow
  if (allowed.rlim_cur == 0) GTEST_SKIP() << "core files are forbidden here for good";
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &allowed), 0);
  Area area;
  std::string log = area.dir / "limits.log";
  std::string fake = area.Script("limits.sh", "ulimit -c >> '" + log + "'\n");
  area.AddFixture("none.zip", "NONE.ZIP");
  RunResult r = area.Run(area.Program("tenvo", "unZIP=" + fake + "\r\n"));
  setrlimit(RLIMIT_CORE, &saved);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(log), "0\n0\n");
}

// What an extractor that a signal ended wrote is no description, however far it got, and the
// sysop is told once. At the file-size limit (SIGXFSZ) the archive's tries end, as at the other
// limits; after any other signal the DESC.SDI try still comes. Started directly, through the
// shell that execs it, and through a shell that reports it as exit status 128 + N.
TEST(ChildRunE2eTest, ExtractionEndedByASignalGivesNoDescription) {
  Area area;
  std::string path = area.AddFixture("none.zip", "CUT.ZIP");
  std::string real = std::filesystem::canonical(path).string();
  std::string log = area.dir / "runs.log";
  std::string fake = area.Script(
      "cut.sh",
      "echo \"$2\" >> '" + log +
          "'\n"
          "if [ \"$2\" = FILE_ID.DIZ ]; then printf 'Cut sho' > \"$2\"; kill -s \"$SIG\" $$; fi\n"
          "printf 'From the second try\\r\\n' > \"$2\"\n");
  struct Route {
    const char* name;
    std::string command;
    Env env;
  } routes[] = {{"direct", fake, {}},
                {"shell", fake, {{"COMSPEC", "/bin/sh"}}},
                {"shell status", "f(){ " + fake + " \"$1\" \"$2\"; exit $?;};f", {}}};
  struct Case {
    const char* signal;
    std::string warning;
    const char* runs;
    std::string entry;
  } cases[] = {
      {"XFSZ", "extraction stopped: a file reached the limit of 64 MiB", "FILE_ID.DIZ\n",
       "No description available.\r\n"},
      {"KILL", "extraction ended by signal 9 (SIGKILL); no description from it",
       "FILE_ID.DIZ\nDESC.SDI\n", "From the second try\r\n"},
      {"SEGV", "extraction ended by signal 11 (SIGSEGV); no description from it",
       "FILE_ID.DIZ\nDESC.SDI\n", "From the second try\r\n"},
  };
  for (const Route& route : routes) {
    std::string program = area.Program("tenvo", "unZIP=" + route.command + "\r\n");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(route.name) + " " + c.signal);
      std::filesystem::remove(log);
      std::filesystem::remove(area.work + "/files.bbs");
      Env env = route.env;
      env["SIG"] = c.signal;
      RunResult r = area.Run(program, env);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(ReadFileBytes(log), c.runs);
      EXPECT_EQ(area.Listing(),
                kListingHeader + Prefix("CUT.ZIP", std::filesystem::file_size(path)) + c.entry);
      std::string line = "tenvo: " + real + ": " + c.warning + "\n";
      EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(line), r.err.rfind(line)) << r.err;
      EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
    }
  }
}

// A real member of 65 MiB: unzip, ended at the file-size limit, leaves 64 MiB of it, which is
// no description, with the directory read in process (the size differs) and without (nothing
// is checked then but how the extraction ended), started directly or through the shell.
TEST(ChildRunE2eTest, MemberCutAtTheFileSizeLimitIsNoDescription) {
  Area area;
  std::string big = area.files + "/BIG.ZIP";
  std::string make =
      "python3 -c \"import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  with z.open('FILE_ID.DIZ', 'w', force_zip64=True) as f:\n"
      "    [f.write(b'A big description\\r\\n' * 65536) for _ in range(55)]\n\" '" +
      big + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "python3 is needed";
  SetLocalMtime(big, 1995, 3, 14);
  std::string real = std::filesystem::canonical(big).string();
  for (const char* in_process : {"yes", "no"}) {
    std::string program = area.Program(
        "tenvo", std::string("InProcess=") + in_process + "\r\nunZIP=unzip -o -j -C -qq\r\n");
    for (bool shell : {false, true}) {
      SCOPED_TRACE(std::string(in_process) + (shell ? " shell" : " direct"));
      std::filesystem::remove(area.work + "/files.bbs");
      RunResult r = shell ? area.Run(program, {{"COMSPEC", "/bin/sh"}}) : area.Run(program);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(area.Listing(), kListingHeader +
                                    Prefix("BIG.ZIP", std::filesystem::file_size(big)) +
                                    "No description available.\r\n");
      EXPECT_NE(r.err.find("tenvo: " + real +
                           ": extraction stopped: a file reached the limit of 64 MiB\n"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
    }
  }
}

// A command of plain words is started without a shell, with the same arguments; forced
// through the shell (COMSPEC) the very same configuration gives the very same listing, and
// no archive name changes what runs either way.
TEST(ChildRunE2eTest, DirectStartAndTheShellAgree) {
  const std::vector<std::string> names = {
      "$(touch pwned).zip",   "a'b\"c.zip",          "-rf.zip",
      "with  two spaces.zip", "`touch pwned`;x.zip", "--help.zip"};
  std::map<bool, std::string> listings;
  for (bool through_shell : {false, true}) {
    Area area;
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(area.AddFixture("diz.zip", name));
    std::string program = area.Program("tenvo", "unZIP=unzip -o -j -C -qq\r\n");
    Env env;
    if (through_shell) env["COMSPEC"] = "/bin/sh";
    RunResult r = area.Run(program, env);
    EXPECT_EQ(r.exit_code, 0) << through_shell << r.err;
    // Nothing went wrong; the sysop hears only of the names with blanks, which readers of the
    // listing cannot find under their listed names.
    std::string expected_err;
    for (const std::string& name : HostOrder(area.files)) {
      if (name.find(' ') == std::string::npos) continue;
      expected_err += "tenvo: " + std::filesystem::canonical(area.files).string() + "/" + name +
                      ": the name holds a blank, listed as \"_\": FILES.BBS readers cannot find "
                      "the file\n";
    }
    expected_err += CountsLine(6, 6, 0, 0, 3);
    EXPECT_EQ(r.err, expected_err) << through_shell;
    std::string listing = area.Listing();
    for (const std::string& path : paths) {
      std::string shown = DosForm(path).substr(DosForm(area.files).size() + 1);
      EXPECT_NE(listing.find(Prefix(shown, std::filesystem::file_size(path)) + kDizBody),
                std::string::npos)
          << shown << "\n"
          << listing;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(area.dir.path())) {
      EXPECT_NE(entry.path().filename().string().rfind("pwned", 0), 0u) << entry.path();
    }
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
    listings[through_shell] = listing;
  }
  // The listings differ only in the dates, which come from the files: none here differ.
  EXPECT_EQ(listings[false], listings[true]);
}

// The exact arguments of a direct start, and the commands that still need the interpreter.
TEST(ChildRunE2eTest, WhichCommandsAreStartedDirectly) {
  Area area;
  std::string log = area.dir / "args.log";
  std::string fake =
      area.Script("args.sh", "printf '[%s]' \"$(cat /proc/$PPID/comm)\" \"$@\" >> '" + log +
                                 "'\necho >> '" + log + "'\n");
  std::string path = area.AddFixture("none.zip", "X.ZIP");
  struct Case {
    std::string command;
    Env env;
    std::string arguments;  // as the extractor got them, after its parent's name
  };
  // The extractor's parent: the program itself when it starts the extractor directly.
  const std::string tenvo = "[" + ProcessNameOf(TenvoBinary()) + "]";
  const std::string handed = area.HandedOver(path);
  Case cases[] = {
      {fake + " -o  --x=1,2:@%+", {}, tenvo + "[-o][--x=1,2:@%+][" + handed + "]"},
      {fake + " -o", {{"COMSPEC", "/bin/sh"}}, "[sh][-o][" + handed + "]"},
      {fake + " 'quoted'", {}, "[sh][quoted][" + handed + "]"},
      {fake + " a\tb", {}, "[sh][a][b][" + handed + "]"},
      {"V=1 " + fake, {}, "[sh][" + handed + "]"},
      {"exec " + fake, {}, tenvo + "[" + handed + "]"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log);
    std::filesystem::remove(area.work + "/files.bbs");
    std::string program = area.Program("tenvo", "unZIP=" + c.command + "\r\n");
    RunResult r = area.Run(program, c.env);
    EXPECT_EQ(r.exit_code, 0) << c.command;
    EXPECT_EQ(area.RunFoldersNamed(ReadFileBytes(log)),
              c.arguments + "[FILE_ID.DIZ]\n" + c.arguments + "[DESC.SDI]\n")
        << c.command;
  }

  // A program that is not there is one warning, however often it was tried, and costs the
  // description only.
  std::filesystem::remove(area.work + "/files.bbs");
  std::string program = area.Program("tenvo", "unZIP=no-such-extractor -x\r\n");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0);
  if (StartFailuresAreSeen()) {
    EXPECT_EQ(r.err, "tenvo: no-such-extractor: program not found\n" + CountsLine(1, 0, 0, 1, 1));
  }
  EXPECT_EQ(r.out,
            OneFileConsole(ProcessingLine(path) + KindLine("ZIP") + NoDescriptionLine(path)));
  if (!StartFailuresAreSeen()) GTEST_SKIP() << kEmulatedStartDifference;
}

// An archive whose name holds a character that extractors read as a pattern or a separator
// (* ? [ ] \) reaches the extractor as /dev/fd/N, never under its name: no extractor can take
// it for another file. Any other name comes as a link of its own name.
TEST(ChildRunE2eTest, PatternCharactersInANameGoByDescriptor) {
  Area area;
  std::string log = area.dir / "args.log";
  std::string fake = area.Script("args.sh", "echo \"$1\" >> '" + log + "'\nexit 0\n");
  std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
  for (const char* name : {"a*b.zip", "a?b.zip", "[b].zip", "a]b.zip", "a\\b.zip", "plain.zip"}) {
    std::filesystem::remove(log);
    std::filesystem::remove(area.work + "/files.bbs");
    std::string path = area.AddFixture("none.zip", name);
    RunResult r = area.Run(program);
    EXPECT_EQ(r.exit_code, 0) << name;
    std::string handed = area.RunFoldersNamed(ReadFileBytes(log));
    std::string expected = std::string(name) == "plain.zip"
                               ? area.HandedOver(path) + "\n" + area.HandedOver(path) + "\n"
                               : "/dev/fd/N\n/dev/fd/N\n";
    EXPECT_EQ(std::regex_replace(handed, std::regex("^/dev/fd/[0-9]+$", std::regex::multiline),
                                 "/dev/fd/N"),
              expected)
        << name;
    std::filesystem::remove(path);
  }
}

// A configuration file saved with Linux line ends reads line by line: the shipped one with
// LF line ends works as the shipped one does.
TEST(ChildRunE2eTest, ConfigFileWithLinuxLineEnds) {
  std::string shipped = ReadFileBytes(std::string(TENVO_SOURCE_DIR) + "/config/tenvo.cfg");
  std::string unix_ends;
  for (char c : shipped) {
    if (c != '\r') unix_ends += c;
  }
  std::map<bool, std::string> listings;
  for (bool lf : {false, true}) {
    Area area;
    for (const char* fixture : {"diz.zip", "diz.arj", "sdi.lzh", "lower.arc"}) {
      area.AddFixture(fixture, fixture);
    }
    RunResult r = area.Run(area.Program("tenvo", lf ? unix_ends : shipped));
    EXPECT_EQ(r.exit_code, 0);
    listings[lf] = area.Listing();
    EXPECT_EQ(listings[lf].find("No description"), std::string::npos) << listings[lf];
  }
  EXPECT_EQ(listings[true], listings[false]);
}

}  // namespace
}  // namespace tenvo::testing
