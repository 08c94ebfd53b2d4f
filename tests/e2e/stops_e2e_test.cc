// Every way a run can end early: user breaks and fatal faults. Whatever ends it, the usage
// block is shown and the text already written to the listing is on disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// Whether an integer division by zero traps: on x86 it does; AArch64 has no such trap (the
// quotient is 0), so there the division goes on and nothing is reported.
constexpr bool kIntegerDivisionTraps =
#if defined(__aarch64__)
    false;
#else
    true;
#endif

// A fatal fault ends the run as any stop does: the code and the address on the console, the
// listing's text on disk, and nothing left under TMPDIR.
TEST(StopsE2eTest, FatalFaultsReportTheirCodeAndKeepTheListing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under the sanitizers they, not the program, report faults";
#endif
  struct Case {
    const char* kind;
    int code;
  } cases[] = {{"memory", 216}, {"divide", 200}, {"stack", 202}, {"oom", 203}};
  for (const Case& c : cases) {
    TempDir dir;
    std::string tmp = dir.MakeDir("tmp");
    RunResult r =
        RunTenvo({c.kind, "out.txt"},
                 {.cwd = dir.path(), .env = {{"TMPDIR", tmp}}, .program = TENVO_FAULT_PROGRAM});
    if (c.code == 200 && !kIntegerDivisionTraps) {
      EXPECT_EQ(r.exit_code, 0) << "the quotient of the untrapped division is 0";
      EXPECT_EQ(r.out.find("An unanticipated error occurred"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.exit_code, c.code) << c.kind;
    std::regex report(
        "Usage:    Tenvo <files_to_query> <text_file_output>\r\n[^]*"
        "An unanticipated error occurred, please contact Orlan with the following data:\r\n"
        "Address = [0-9]+:[0-9]+\r\n"
        "Code    = " +
        std::to_string(c.code) + "\r\n");
    EXPECT_TRUE(std::regex_match(r.out, report)) << c.kind << ": " << r.out;
    EXPECT_EQ(r.out.find(UsageBlock()), 0u);
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "written before the fault\r\n") << c.kind;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.kind << ": the scratch folder stayed";
  }
}

TEST(StopsE2eTest, AnEntryLineLeftOpenIsEndedWhateverStopsTheRun) {
  // The next run that extends the listing must start on a line of its own.
  struct Case {
    const char* kind;
    int code;
  } cases[] = {{"io", 7}, {"memory", 216}, {"divide", 200}, {"stack", 202}, {"oom", 203}};
  std::string not_run;  // the kinds this host cannot stop the run with, and why
  for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    if (c.code != 7) {
      not_run += std::string(" ") + c.kind +
                 " (under the sanitizers they, not the program, "
                 "report faults);";
      continue;
    }
#endif
    if (c.code == 200 && !kIntegerDivisionTraps) {
      not_run += " divide (AArch64 has no trap for an integer division by zero);";
      continue;
    }
    TempDir dir;
    RunResult r =
        RunTenvo({c.kind, "out.txt", "open"}, {.cwd = dir.path(), .program = TENVO_FAULT_PROGRAM});
    EXPECT_EQ(r.exit_code, c.code) << c.kind;
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"),
              "written before the fault\r\nOPEN.ZIP         12  03-14-95  \r\n")
        << c.kind;
  }
  if (!not_run.empty()) GTEST_SKIP() << "the other kinds passed; not run here:" << not_run;
}

TEST(StopsE2eTest, BreaksAtAnyMomentLeaveAConsistentListing) {
  TempDir dir;
  std::string area = dir.MakeDir("area");
  for (int i = 0; i < 6000; ++i) WriteFileBytes(area + "/f" + std::to_string(i) + ".txt", "x");
  RunResult full = RunTenvo({area, "full.bbs"}, {.cwd = dir.path()});
  ASSERT_EQ(full.exit_code, 0);
  std::string complete = ReadFileBytes(dir / "full.bbs");
  ASSERT_GT(full.out.size(), 1000000u);

  // Each break comes once the test has read a given share of the console output, not after a
  // given time, so that every run is broken whatever the machine's speed or load: the
  // program can be no further ahead than the console pipe holds (64 KiB), and once the signal
  // is sent it notices the break within the file at hand, while more than half of the
  // console output is still to come. What it is doing at that moment (listing, examining a
  // file, waiting on the console) is left to chance.
  for (int run = 0; run < 12; ++run) {
    int signal_number = run % 2 == 0 ? SIGTERM : SIGINT;
    long after = static_cast<long>(full.out.size() / 2 * run / 12) + 1;  // after the banner
    std::string name = "run" + std::to_string(run) + ".bbs";
    RunResult r =
        RunTenvo({area, name},
                 {.cwd = dir.path(), .signal_after_bytes = after, .signal_number = signal_number});
    std::string listing = ReadFileBytes(dir / name);
    // What is on disk is the start of the complete listing, nothing lost before the entry
    // that was being written and nothing garbled, with every line ended: an entry line left
    // open has its CR LF.
    EXPECT_TRUE(listing.empty() || listing.ends_with("\r\n")) << "run " << run;
    bool whole_lines = complete.compare(0, listing.size(), listing) == 0;
    bool open_line_ended = listing.size() >= 2 && complete.compare(0, listing.size() - 2, listing,
                                                                   0, listing.size() - 2) == 0;
    EXPECT_TRUE(whole_lines || open_line_ended) << "run " << run;
    EXPECT_LT(listing.size(), complete.size()) << "run " << run;
    EXPECT_EQ(r.exit_code, 255) << "run " << run;
    EXPECT_TRUE(r.out.ends_with(UsageBlock())) << "run " << run;
    EXPECT_EQ(r.out.find("Mission accomplished!"), std::string::npos) << "run " << run;
  }
}

}  // namespace
}  // namespace tenvo::testing
