// Nothing an extractor starts outlives its try, not even a process that left its process group
// (setsid, a double fork); and an extractor inherits no open file of the program's caller,
// only its archive and the three standard streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

bool Alive(pid_t pid) {
  return kill(pid, 0) == 0 || errno != ESRCH;
}

// Whether a process here may become the subreaper of what it starts. qemu-user refuses it
// (EINVAL), so under the emulator a process that left the extractor's group and whose parent
// ended goes to init, out of the program's reach.
bool SubreapersPossible() {
  pid_t child = fork();
  if (child == 0) _exit(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0 ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The extractor's FILE_ID.DIZ try leaves a process in a session of its own that would sleep
// for five minutes, and either ends at once or runs into the time limit; its DESC.SDI try,
// where there is one, notes whether that process is still there. It is gone by then, and the
// run does not wait for it.
TEST(ExtractorLeftoversE2eTest, ProcessOutsideTheGroupEndsWithTheTry) {
  ASSERT_EQ(std::system("command -v setsid >/dev/null"), 0) << "setsid is not installed";
  struct Case {
    const char* what;
    const char* leave;   // starts the process that leaves the group, its id into PID
    const char* after;   // what the try does then
    const char* second;  // what the DESC.SDI try notes, empty when there is none
  };
  const Case cases[] = {
      {"setsid, the try ends", "setsid sh -c 'echo $$ > \"$0\"; exec sleep 300' \"$pid\" &",
       "exit 0", "gone\n"},
      {"double fork, the try ends", "( setsid sleep 300 & echo $! > \"$pid\" )", "exit 0",
       "gone\n"},
      {"setsid, the time limit", "setsid sh -c 'echo $$ > \"$0\"; exec sleep 300' \"$pid\" &",
       "sleep 30", ""},
  };
  const bool subreapers = SubreapersPossible();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // At the time limit the process is found below the extractor, which still runs; at the
    // try's end only a subreaper has it.
    if (!subreapers && *c.second != '\0') continue;
    Area area;
    std::string pid_file = area.dir / "leftover.pid";
    std::string notes = area.dir / "notes.log";
    std::string script = area.Script(
        "leave.sh",
        "pid='" + pid_file + "'\nif [ \"$2\" = FILE_ID.DIZ ]; then\n  " + c.leave +
            "\n  while [ ! -s \"$pid\" ]; do sleep 0.01; done\n  " + c.after +
            "\n  exit 0\nfi\nif kill -0 \"$(cat \"$pid\")\" 2>/dev/null; then echo alive; else "
            "echo gone; fi >> '" +
            notes + "'\n");
    std::string program = area.Program("tenvo", "TimeLimit=2\r\nunZIP=" + script + "\r\n");
    std::string path = area.AddFixture("none.zip", "LEAVES.ZIP");
    auto start = std::chrono::steady_clock::now();
    RunResult r = area.Run(program);
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_LT(seconds, 20);
    ASSERT_TRUE(std::filesystem::exists(pid_file));
    pid_t leftover = std::stoi(ReadFileBytes(pid_file));
    EXPECT_FALSE(Alive(leftover)) << "process " << leftover << " outlived the run";
    if (*c.second != '\0') {
      EXPECT_EQ(ReadFileBytes(notes), c.second);
    }
    EXPECT_EQ(area.Listing(), kListingHeader +
                                  Prefix("LEAVES.ZIP", std::filesystem::file_size(path)) +
                                  "No description available.\r\n");
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
    if (Alive(leftover)) kill(leftover, SIGKILL);
  }
  if (!subreapers) {
    GTEST_SKIP() << "this host refuses PR_SET_CHILD_SUBREAPER (qemu-user does), so a process "
                    "that left the group once its parent ended goes to init: only the time "
                    "limit's case was checked";
  }
}

// The caller leaves a file open without close-on-exec (an upload hook's database): the
// extractor, a line that lists its own open descriptors, sees the archive and its standard
// streams, not that file.
TEST(ExtractorLeftoversE2eTest, OnlyTheArchiveAndTheStandardStreamsReachTheExtractor) {
  Area area;
  std::string log = area.dir / "fds.log";
  std::string config = ReadFileBytes(std::string(TENVO_SOURCE_DIR) + "/config/tenvo.cfg");
  // Off, so that the ARJ member, which Tenvo would decode itself, goes to the extractor.
  std::size_t in_process = config.find("\nInProcess=yes");
  ASSERT_NE(in_process, std::string::npos);
  config.replace(in_process + 11, 3, "no ");
  std::size_t at = config.find("\nunARJ=");
  ASSERT_NE(at, std::string::npos);
  config.replace(at + 1, config.find('\n', at + 1) - at - 1,
                 "unARJ=ls -l /proc/self/fd >'" + log + "';:");
  std::string program = area.Program("tenvo", config);
  std::string path = area.AddFixture("diz.arj", "DIZ.ARJ");
  std::string hook_db = area.dir.Write("hook.db", "the hook's own records\n");
  int held = open(hook_db.c_str(), O_RDWR);  // inherited by the program the test starts
  ASSERT_GE(held, 3);
  RunResult r = area.Run(program);
  close(held);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string listed = ReadFileBytes(log);
  EXPECT_EQ(listed.find("hook.db"), std::string::npos) << listed;
  EXPECT_NE(listed.find(" -> " + path + "\n"), std::string::npos) << listed;
  // 0, 1, 2, the archive and the descriptor by which ls reads the folder itself.
  std::size_t links = 0;
  for (std::size_t p = listed.find(" -> "); p != std::string::npos;
       p = listed.find(" -> ", p + 1)) {
    ++links;
  }
  EXPECT_EQ(links, 5u) << listed;
}

}  // namespace
}  // namespace tenvo::testing
