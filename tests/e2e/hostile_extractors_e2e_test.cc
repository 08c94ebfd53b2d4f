// Extractors and archives that misbehave: files that vanish or change between the search and
// the probes, an extractor that waits for input, one that floods the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

// The archive's report when nothing could be extracted and no probe could open it.
std::string VanishedReport(const std::string& path) {
  return ProcessingLine(path) + KindLine("ZIP") + NoDescriptionLine(path);
}

TEST(HostileExtractorsE2eTest, FileThatVanishesOrChangesAfterTheSearch) {
  // The extractor removes the archive, or puts a folder in its place: the probes that follow
  // find nothing to open and the entry gets the no-description body.
  for (const char* action : {"rm -f \"$1\"", "rm -f \"$1\" && mkdir \"$1\""}) {
    Area area;
    std::string fake = area.Script("fake.sh", std::string(action) + "\n");
    std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
    std::string path = area.AddFixture("none.zip", "GOING.ZIP");
    std::uintmax_t size = std::filesystem::file_size(path);
    RunResult r = area.Run(program);
    EXPECT_EQ(r.exit_code, 0) << action;
    EXPECT_EQ(r.out, OneFileConsole(VanishedReport(path))) << action;
    EXPECT_EQ(area.Listing(),
              kListingHeader + Prefix("GOING.ZIP", size) + "No description available.\r\n");
  }
}

TEST(HostileExtractorsE2eTest, ExtractorWaitingForInput) {
  // The extractor's standard input is the null device, whatever the program's is: from a
  // pipe that stays open and silent (or a terminal) its question gets an end of file at once
  // and the run goes on, directly started or through the interpreter alike.
  for (bool through_shell : {false, true}) {
    Area area;
    std::string fake = area.Script("ask.sh", "printf 'Overwrite? ' >&2\nread answer\n");
    std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
    std::string path = area.AddFixture("none.zip", "ASKS.ZIP");
    std::map<std::string, std::optional<std::string>> env;
    if (through_shell) env["COMSPEC"] = "/bin/sh";
    RunResult r = RunTenvo(
        {area.files, "files.bbs"},
        {.cwd = area.work, .env = area.Env(env), .program = program, .stdin_silent_pipe = true});
    EXPECT_EQ(r.exit_code, 0) << through_shell;
    EXPECT_EQ(r.out,
              OneFileConsole(ProcessingLine(path) + KindLine("ZIP") + NoDescriptionLine(path)));
    // The same question of both tries is one line.
    EXPECT_EQ(r.err, "tenvo: " + path + ": ask.sh: Overwrite? \n" + CountsLine(1, 0, 0, 1, 0));
  }
}

TEST(HostileExtractorsE2eTest, ExtractorThatFloodsItsCurrentDirectory) {
  // An extractor runs in the run's scratch folder: whatever it leaves there goes with the
  // file it came from, every file still gets its own description, and the sysop's current
  // directory is never written.
  Area area;
  std::string fake =
      area.Script("flood.sh",
                  "i=0; while [ $i -lt 300 ]; do : > junk$i.txt; i=$((i+1)); done\n"
                  "printf 'Description of %s\\r\\n' \"$(basename \"$1\")\" > FILE_ID.DIZ\n"
                  "printf 'Second choice\\r\\n' > DESC.SDI\n");
  std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
  std::string a = area.AddFixture("none.zip", "A.ZIP");
  std::string b = area.AddFixture("none.zip", "B.ZIP");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0);
  std::string listing = area.Listing();
  EXPECT_NE(listing.find("Description of A.ZIP\r\n"), std::string::npos);
  EXPECT_NE(listing.find("Description of B.ZIP\r\n"), std::string::npos);
  EXPECT_EQ(listing.find("Second choice"), std::string::npos);
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tenvo::testing
