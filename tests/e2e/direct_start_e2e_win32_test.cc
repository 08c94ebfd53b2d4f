// End-to-end tests of how tenvo.exe starts an extractor named by plain words: an .exe found on
// PATH is started without cmd.exe and gets each argument whole; a script, a program found
// nowhere and an interpreter the sysop chose still go through the interpreter.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/e2e/win32_e2e_helpers.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// A folder of the area with the stand-in as si.exe, first on PATH for the run.
struct PathFolder {
  explicit PathFolder(const Area& area) : folder(area.dir.MakeDir("path")) {
    std::filesystem::copy_file(StandIn(), folder + "\\si.exe");
    char old_path[8192];
    DWORD n = GetEnvironmentVariableA("PATH", old_path, sizeof old_path);
    path = folder + ";" + std::string(old_path, n < sizeof old_path ? n : 0);
  }
  std::string folder;
  std::string path;
};

// What the stand-in's args mode logged for its first run: the program that started it, then
// each argument.
std::string FirstRun(const Area& area) {
  std::string log = ReadFileBytes(area.work + "\\arguments.txt");
  std::size_t next = log.find("from ", 1);
  return next == std::string::npos ? log : log.substr(0, next);
}

// No character of a name reaches an interpreter: the archive's path is one argument, as it is.
TEST(DirectStartE2eTest, ArchivePathsReachTheProgramWhole) {
  const std::vector<std::string> names = {"A%OS%B.ZIP", "C^D.ZIP",     "E&ECHO X.ZIP",
                                          "F!OS!G.ZIP", "H 'I' J.ZIP", "K) & (L.ZIP"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Area area;
    PathFolder bin(area);
    std::string zip = area.Add(name, kZipBytes);
    RunResult run = area.Run(area.Program("tenvo.exe", "unZIP=si args\r\n"), {{"PATH", bin.path}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(area.RunFoldersNamed(FirstRun(area)),
              "from tenvo.exe\r\n[args]\r\n[" + area.HandedOver(zip) + "]\r\n[FILE_ID.DIZ]\r\n");
    EXPECT_EQ(area.RunFoldersNamed(area.Listing()), kListingHeader +
                                                        Prefix(Upper(name), kZipBytes.size()) +
                                                        "Got " + area.HandedOver(zip) + "\r\n");
    EXPECT_EQ(run.err, BlankNameWarning(name, zip));
  }
}

// COMSPEC unset, or naming the system's cmd.exe in another spelling, is still the system's
// own interpreter: the program is started directly.
TEST(DirectStartE2eTest, TheSystemsInterpreterInAnySpellingKeepsTheDirectStart) {
  wchar_t system[MAX_PATH];
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::string cmd = Upper(std::string(system, system + n)) + "/CMD.EXE";
  for (const std::optional<std::string>& comspec :
       {std::optional<std::string>(), std::optional(cmd)}) {
    SCOPED_TRACE(comspec.value_or("unset"));
    Area area;
    PathFolder bin(area);
    area.Add("GOOD.ZIP", kZipBytes);
    RunResult run = area.Run(area.Program("tenvo.exe", "unZIP=si args\r\n"),
                             {{"PATH", bin.path}, {"COMSPEC", comspec}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(FirstRun(area).starts_with("from tenvo.exe\r\n")) << FirstRun(area);
  }
}

// A .cmd script needs cmd.exe: it runs the line as before, and the name still arrives whole.
// So does every line when COMSPEC names another interpreter than the system's cmd.exe.
TEST(DirectStartE2eTest, ScriptsAndAChosenInterpreterGoThroughTheInterpreter) {
  {
    Area area;
    PathFolder bin(area);
    WriteFileBytes(bin.folder + "\\sicmd.cmd", "@\"" + bin.folder + "\\si.exe\" args %*\r\n");
    // A "%" is left out here: the script's own %* would have cmd.exe expand it (under Wine).
    std::string zip = area.Add("C^D & E!F!.ZIP", kZipBytes);
    RunResult run = area.Run(area.Program("tenvo.exe", "unZIP=sicmd\r\n"), {{"PATH", bin.path}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(area.RunFoldersNamed(FirstRun(area)),
              "from cmd.exe\r\n[args]\r\n[" + area.HandedOver(zip) + "]\r\n[FILE_ID.DIZ]\r\n");
  }
  {
    Area area;
    PathFolder bin(area);
    area.Add("GOOD.ZIP", kZipBytes);
    RunResult run = area.Run(area.Program("tenvo.exe", "unZIP=si args\r\n"),
                             {{"PATH", bin.path}, {"COMSPEC", bin.folder + "\\si.exe"}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    std::string line = ReadFileBytes(area.work + "\\interpreter.txt");
    EXPECT_NE(line.find("/D /V:OFF /S /C \"si args \""), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(area.work + "\\arguments.txt"));
  }
}

// A program found nowhere is left to cmd.exe, whose message passes; the sysop is told once.
TEST(DirectStartE2eTest, MissingProgramIsWarnedOnce) {
  Area area;
  PathFolder bin(area);
  area.Add("ONE.ZIP", kZipBytes);
  area.Add("TWO.ZIP", kZipBytes);
  RunResult run = area.Run(area.Program("tenvo.exe", "unZIP=nosuchx -o\r\n"), {{"PATH", bin.path}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string warning = "tenvo: nosuchx: program not found\r\n";
  std::size_t first = run.err.find(warning);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with("; 1 warning\r\n")) << run.err;
}

// Its messages reach the sysop as lines naming the archive and the program, as through
// cmd.exe.
TEST(DirectStartE2eTest, MessagesAreFiltered) {
  Area area;
  PathFolder bin(area);
  std::string noisy = area.Add("NOISY.ZIP", kZipBytes);
  RunResult run = area.Run(area.Program("tenvo.exe", "unZIP=si noisy\r\n"), {{"PATH", bin.path}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  std::string path = Upper(TypedForm(noisy));
  std::string start = "tenvo: " + path + ": si: ";
  EXPECT_EQ(run.err, start + "bad_[2Jname__forged\r\n" + start + "end_of it\r\n" + start +
                         "cannot read " + path +
                         "\r\ntenvo: 1 file listed: 0 described from archives, 0 image lines, 1 "
                         "without description; 0 warnings\r\n");
}

// A program started directly runs in a job of its own as cmd.exe does: the time limit ends it
// and what it started.
TEST(DirectStartE2eTest, TimeLimitStopsTheProgramAndItsChildren) {
  Area area;
  PathFolder bin(area);
  std::string slow = area.Add("SLOW.ZIP", kZipBytes);
  RunResult run =
      area.Run(area.Program("tenvo.exe", "unZIP=si hang\r\nTimeLimit=2\r\n"), {{"PATH", bin.path}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.Listing(), kListingHeader + Prefix("SLOW.ZIP", kZipBytes.size()) +
                                "No description available.\r\n");
  EXPECT_EQ(
      run.err.substr(0, run.err.find("\r\n")),
      "tenvo: " + Upper(TypedForm(slow)) + ": extraction stopped at the time limit of 2 seconds");
  std::string beats = area.work + "\\heartbeat.txt";
  ASSERT_TRUE(std::filesystem::exists(beats));
  auto before = std::filesystem::file_size(beats);
  Sleep(500);
  EXPECT_EQ(std::filesystem::file_size(beats), before) << "the extractor's child still runs";
}

// What an extractor that crashed wrote may be cut anywhere: no description from it, started
// directly or through cmd.exe (which passes the status on). The next try still comes.
TEST(DirectStartE2eTest, CrashedExtractorGivesNoDescription) {
  for (const std::string& command : {std::string("si crash"), "\"" + StandIn() + "\" crash"}) {
    SCOPED_TRACE(command);
    Area area;
    PathFolder bin(area);
    std::string zip = area.Add("CUT.ZIP", kZipBytes);
    RunResult run =
        area.Run(area.Program("tenvo.exe", "unZIP=" + command + "\r\n"), {{"PATH", bin.path}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(area.Listing(), kListingHeader + Prefix("CUT.ZIP", kZipBytes.size()) +
                                  "No description available.\r\n");
    const std::string warning = "tenvo: " + Upper(TypedForm(zip)) +
                                ": extraction ended by exception 0xC0000005; no description "
                                "from it\r\n";
    // Once for the archive, though both of its tries crashed.
    EXPECT_EQ(run.err, warning +
                           "tenvo: 1 file listed: 0 described from archives, 0 image lines, "
                           "1 without description; 1 warning\r\n");
  }
}

}  // namespace
}  // namespace tenvo::testing
