// An archive whose directory cannot be read goes to its family's "?" line and then to its
// further extractors, as one whose directory was read goes to its command and then to them;
// and a RAR 2.0 made on Unix, whose directory is read now, gets its description.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

TEST(UnreadDirectoryE2eTest, AnyCaseLineThenFurtherExtractorsInOrder) {
  Area area;
  std::string log = area.dir / "runs.log";
  auto logger = [&](const char* name, const std::string& then) {
    return area.Script(
        std::string(name) + ".sh",
        std::string("echo \"") + name + " $(basename \"$1\") $2\" >> '" + log + "'\n" + then);
  };
  std::string stored = logger("stored", "");
  std::string any_case = logger("any", "");
  std::string first = logger("first", "");
  std::string second = logger("second", "printf 'From the second line.\\r\\n' > \"$2\"\n");
  std::string third = logger("third", "");
  std::string cut = ReadFileBytes(Fixture("diz.rar"));
  std::string path = area.Add("CUT.RAR", cut.substr(0, cut.size() / 2));
  const std::string lines = "unRAR=" + stored + "\r\nunRAR?=" + any_case + "\r\nunRAR+=" + first +
                            "\r\nunRAR+=" + second + "\r\nunRAR+=" + third + "\r\n";
  struct Case {
    std::string config;
    std::string runs;
    bool described;
  } cases[] = {
      // The "?" line, then each further line for both names until one gives a file.
      {"InProcess=yes\r\n" + lines,
       "any CUT.RAR FILE_ID.DIZ\nany CUT.RAR DESC.SDI\nfirst CUT.RAR FILE_ID.DIZ\n"
       "first CUT.RAR DESC.SDI\nsecond CUT.RAR FILE_ID.DIZ\n",
       true},
      // Reading in process off: the "?" line alone, as before.
      {"InProcess=no \r\n" + lines, "any CUT.RAR FILE_ID.DIZ\nany CUT.RAR DESC.SDI\n", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log);
    std::filesystem::remove(area.work + "/files.bbs");
    RunResult r = area.Run(area.Program("tenvo", c.config));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(log), c.runs) << c.config;
    EXPECT_EQ(area.Listing(),
              kListingHeader + Prefix("CUT.RAR", std::filesystem::file_size(path)) +
                  (c.described ? "From the second line.\r\n" : "No description available.\r\n"))
        << c.config;
  }
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// RAR 2.0 made on Unix: a Unix-owner sub block after its FILE_ID.DIZ. Its directory is read,
// and the shipped lines give the member (unar, as unrar-free reports a header CRC error).
TEST(UnreadDirectoryE2eTest, UnixMadeRar20WithTheShippedLines) {
  Area area;
  std::string path = area.Add("R20UNIX.RAR", ReadFileBytes(std::string(TENVO_REAL_FILES_DIR) +
                                                           "/archives/rar-old/R20UNIX.RAR"));
  RunResult r = area.Run(
      area.Program("tenvo", ReadFileBytes(std::string(TENVO_SOURCE_DIR) + "/config/tenvo.cfg")));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(area.Listing(),
            kListingHeader + Prefix("R20UNIX.RAR", std::filesystem::file_size(path)) + "foo\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tenvo::testing
