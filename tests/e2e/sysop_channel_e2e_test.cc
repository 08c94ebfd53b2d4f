// What the sysop is told on standard error, and the options, through the whole program: the
// cause of an exit 2 or 7 by host path and host error text, one warning per cause, the counts
// after either, nothing after a clean run; and the console report's bytes left as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

std::string Real(const std::string& path) {
  return std::filesystem::canonical(path).string();
}

// A run that stopped before the listing was named says so.
const std::string kNotChanged = "tenvo: the listing was not changed\n";

TEST(SysopChannelE2eTest, CleanRunLeavesStandardErrorEmpty) {
  Area area;
  area.AddFixture("diz.zip", "DIZ.ZIP");
  area.Add("NOTES.TXT", "plain text\r\n");
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.err, "");
}

// Each error that ends the run names its file by host path with the host's own words; the
// console report stays the classic one.
TEST(SysopChannelE2eTest, ErrorLineNamesTheFileAndTheHostsReason) {
  Area area;
  area.Add("NOTES.TXT", "plain text\r\n");
  {
    // A listing in a folder that does not exist.
    RunResult r = RunTenvo({area.files, "missing/files.bbs"}, {.cwd = area.work});
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_EQ(r.out, Banner() + ErrorReport(7));
    EXPECT_EQ(r.err,
              "tenvo: " + Real(area.work) +
                  "/missing/files.bbs: No such file or directory\ntenvo: " + Real(area.work) +
                  "/missing/files.bbs was not created\n" + NoFilesCounts());
  }
  {
    // Nothing matches the files to query.
    RunResult r = RunTenvo({area.files + "/*.ZIP", "files.bbs"}, {.cwd = area.work});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, Banner() + ErrorReport(2));
    EXPECT_EQ(r.err, "tenvo: " + Real(area.files) + "/*.ZIP: No such file or directory\n" +
                         NoFilesCounts());
  }
  {
    // A folder of files that does not exist.
    RunResult r = RunTenvo({area.dir / "nowhere", "files.bbs"}, {.cwd = area.work});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "tenvo: " + Real(area.dir.path()) + "/nowhere: No such file or directory\n" +
                         NoFilesCounts());
  }
}

// The configuration file is named by its host path, links resolved: the file to edit.
TEST(SysopChannelE2eTest, UnreadableConfigurationIsNamedByItsRealPath) {
  Area area;
  area.Add("NOTES.TXT", "plain text\r\n");
  std::string program = area.Program("tenvo", std::nullopt);
  std::string etc = area.dir.MakeDir("etc");
  std::string real = etc + "/tenvo.cfg";
  WriteFileBytes(real, "ListHeader=no\r\n");
  std::filesystem::create_symlink(real, area.dir / "bin/tenvo.cfg");
  chmod(real.c_str(), 0);
  RunResult r = area.Run(program);
  if (geteuid() == 0) {
    // Root reads any file: the link's target is read, and the listing has no header.
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_EQ(r.out, Banner() + ErrorReport(7));
    EXPECT_EQ(r.err,
              "tenvo: " + Real(real) + ": Permission denied\n" + kNotChanged + NoFilesCounts());
  }
  // A configuration file that is a folder cannot be read by anyone.
  RunResult folder = RunTenvo({"--config", etc, area.files, "files.bbs"}, {.cwd = area.work});
  EXPECT_EQ(folder.exit_code, 7);
  EXPECT_EQ(folder.out, Banner() + ErrorReport(7));
  EXPECT_EQ(folder.err,
            "tenvo: " + Real(etc) + ": Is a directory\n" + kNotChanged + NoFilesCounts());
}

// A configured extractor that is not installed: one warning for the run, however many
// archives wanted it, and the counts.
TEST(SysopChannelE2eTest, MissingExtractorIsOneWarningForTheRun) {
  Area area;
  for (const char* name : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"}) area.AddFixture("diz.zip", name);
  for (bool through_shell : {false, true}) {
    std::filesystem::remove(area.work + "/files.bbs");
    std::string program = area.Program("tenvo", "unZIP=nosuchunzip -x\r\n");
    std::map<std::string, std::optional<std::string>> env;
    if (through_shell) env["COMSPEC"] = "/bin/sh";
    RunResult r = area.Run(program, env);
    EXPECT_EQ(r.exit_code, 0);
    std::string warning = "tenvo: nosuchunzip: program not found\n";
    std::string counts = CountsLine(3, 0, 0, 3, 1);
    if (through_shell) {
      // The shell says so for each try in its own words; the program's line comes once.
      EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << r.err;
      EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
      EXPECT_TRUE(r.err.ends_with(counts)) << r.err;
    } else if (StartFailuresAreSeen()) {
      EXPECT_EQ(r.err, warning + counts);
    }
  }
}

TEST(SysopChannelE2eTest, TimeLimitStopIsAWarning) {
  Area area;
  std::string slow = area.AddFixture("none.zip", "SLOW.ZIP");
  std::string fake = area.Script("slow.sh", "sleep 30\n");
  std::string program = area.Program("tenvo", "TimeLimit=1\r\nunZIP=" + fake + "\r\n");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "tenvo: " + Real(slow) +
                       ": extraction stopped at the time limit of 1 seconds\n" +
                       CountsLine(1, 0, 0, 1, 1));
}

// The counts after a warning, over an area of every kind: an archive with a description, an
// image, a plain file, and an archive whose extractor is missing.
TEST(SysopChannelE2eTest, CountsAfterAWarningOverAMixedArea) {
  Area area;
  area.AddFixture("diz.zip", "DIZ.ZIP");
  area.AddFixture("diz.arj", "DIZ.ARJ");
  area.Add("PIC.GIF", SampleGif(false));
  area.Add("NOTES.TXT", "plain text\r\n");
  std::string program = area.Program("tenvo", "unZIP=unzip -o -j -C -qq\r\nunARJ=nosucharj e\r\n");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0);
  if (!StartFailuresAreSeen()) GTEST_SKIP() << kEmulatedStartDifference;
  EXPECT_EQ(r.err, "tenvo: nosucharj: program not found\n" + CountsLine(4, 1, 1, 2, 1));
}

TEST(SysopChannelE2eTest, HelpVersionAndABadOption) {
  Area area;
  std::string program = area.Program("tenvo", "");
  RunResult help = RunTenvo({"--help"}, {.cwd = area.work, .program = program});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage:    tenvo [OPTIONS] <files_to_query> <text_file_output>"))
      << help.out;
  for (const char* option : {"--help", "--version", "--config FILE", "--replace", "--wait SECONDS",
                             "--quiet, -q", "--  "}) {
    EXPECT_NE(help.out.find(std::string("\r\n  ") + option), std::string::npos) << option;
  }
  EXPECT_NE(help.out.find("Configuration file: " + Real(area.dir / "bin/tenvo.cfg") + "\r\n"),
            std::string::npos)
      << help.out;

  // A configuration file not there yet is named as the sysop would create it.
  std::filesystem::remove(area.dir / "bin/tenvo.cfg");
  RunResult none = RunTenvo({"--help"}, {.cwd = area.work, .program = program});
  EXPECT_NE(none.out.find("Configuration file: " + Real(area.dir / "bin") + "/tenvo.cfg\r\n"),
            std::string::npos)
      << none.out;

  RunResult other =
      RunTenvo({"--config", "/srv/other.cfg", "--help"}, {.cwd = area.work, .program = program});
  EXPECT_EQ(other.exit_code, 0);
  EXPECT_NE(other.out.find("Configuration file: /srv/other.cfg\r\n"), std::string::npos)
      << other.out;

  // The examples are this host's; "/?" is a file specification here, not a request for help.
  EXPECT_NE(help.out.find("Example:  tenvo /srv/files/uploads files.bbs\r\n"), std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("(quote it: '/srv/files/*.zip')"), std::string::npos) << help.out;
  RunResult slash = RunTenvo({"/?"}, {.cwd = area.work, .program = program});
  EXPECT_EQ(slash.exit_code, 255);
  EXPECT_EQ(slash.out, Banner() + UsageBlock());

  RunResult version = RunTenvo({"--version"}, {.cwd = area.work});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(version.out.starts_with("tenvo 1.0.0 (")) << version.out;

  // A usage error says what was wrong and how to run the program; the console keeps its bytes.
  RunResult bad = RunTenvo({"--bogus", area.files, "files.bbs"}, {.cwd = area.work});
  EXPECT_EQ(bad.exit_code, 255);
  EXPECT_EQ(bad.out, Banner() + UsageBlock());
  EXPECT_EQ(bad.err, UsageErrorLines("--bogus: unknown option"));
  // So is any other word with one dash before the arguments, even one naming a file.
  WriteFileBytes(area.work + "/-replace", "an upload\r\n");
  for (const char* word : {"-replace", "-x", "-"}) {
    RunResult dash = RunTenvo({word, area.files, "files.bbs"}, {.cwd = area.work});
    EXPECT_EQ(dash.exit_code, 255) << word;
    EXPECT_EQ(dash.out, Banner() + UsageBlock()) << word;
    EXPECT_EQ(dash.err, UsageErrorLines(std::string(word) + ": unknown option")) << word;
  }
  RunResult alone = RunTenvo({"--config"}, {.cwd = area.work});
  EXPECT_EQ(alone.exit_code, 255);
  EXPECT_EQ(alone.out, Banner() + UsageBlock());
  EXPECT_EQ(alone.err, UsageErrorLines("--config needs a FILE"));
  EXPECT_FALSE(std::filesystem::exists(area.work + "/files.bbs"));
}

// --config reads the named file instead of the one beside the program; one that does not
// exist is an error, never the built-in defaults; "--" ends the options.
TEST(SysopChannelE2eTest, ConfigOptionAndEndOfOptions) {
  Area area;
  area.Add("NOTES.TXT", "plain text\r\n");
  std::size_t size = std::filesystem::file_size(area.files + "/NOTES.TXT");
  std::string other = area.dir / "board2.cfg";
  WriteFileBytes(other, "ListHeader=no\r\n");
  RunResult r = RunTenvo({"--config", other, area.files, "files.bbs"}, {.cwd = area.work});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(area.Listing(), Prefix("NOTES.TXT", size) + "No description available.\r\n");

  std::filesystem::remove(area.work + "/files.bbs");
  RunResult missing =
      RunTenvo({"--config", area.dir / "none.cfg", area.files, "files.bbs"}, {.cwd = area.work});
  EXPECT_EQ(missing.exit_code, 7);
  EXPECT_EQ(missing.out, Banner() + ErrorReport(7));
  EXPECT_EQ(missing.err, "tenvo: " + Real(area.dir.path()) +
                             "/none.cfg: No such file or directory\n" + kNotChanged +
                             NoFilesCounts());
  EXPECT_FALSE(std::filesystem::exists(area.work + "/files.bbs"));

  // A folder whose name begins with "--", named after "--".
  std::string dashed = area.dir.MakeDir("work/--area");
  WriteFileBytes(dashed + "/A.TXT", "a\r\n");
  RunResult ended = RunTenvo({"--", "--area", "files.bbs"}, {.cwd = area.work});
  EXPECT_EQ(ended.exit_code, 0) << ended.out;
  EXPECT_EQ(ended.err, "");
}

}  // namespace
}  // namespace tenvo::testing
