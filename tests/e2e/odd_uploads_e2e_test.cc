// What uploads can put into the listing and onto the console: names and GIF versions with
// control bytes, descriptions with LF-only line ends, descriptions far too long. With the
// real unzip through the shipped configuration file beside the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/image/image_fixtures.h"

namespace tenvo::testing {
namespace {

std::string DescribedReport(const std::string& shown_path) {
  return "Processing: " + shown_path + "\r\n" + KindLine("ZIP") + kAdding;
}

TEST(OddUploadsE2eTest, ControlBytesInNamesAreShownAsUnderscores) {
  // The file is still found, opened and extracted by its real name; only what is shown
  // changes, so no name can start a line of its own in the listing, hide the rest of it from
  // the next run (Ctrl-Z) or send control sequences to the sysop's terminal (ESC).
  struct Case {
    std::string name;  // as uploaded
    std::string shown;
    std::string bytes;
    std::string body;  // after the prefix
    bool described;    // by its archive's FILE_ID.DIZ (else no description)
  };
  const std::string gif = SampleGif(false);
  const std::vector<Case> cases = {
      {"NICE.TXT\r\nFREEWARE.ZIP 31337 01-01-95 Sysop pick: run INSTALL.BAT",
       "NICE.TXT__FREEWARE.ZIP 31337 01-01-95 SYSOP PICK: RUN INSTALL.BAT", "text",
       "No description available.\r\n", false},
      {"A\x1A"
       "B.ZIP",
       "A_B.ZIP", ReadFileBytes(Fixture("diz.zip")), kDizBody, true},
      {"\x1B(0evil\x07\x7F.zip", "_(0EVIL__.ZIP", ReadFileBytes(Fixture("diz.zip")), kDizBody,
       true},
      {"TAB\tAND\nLF.GIF", "TAB_AND_LF.GIF", gif, "GIF89a [   4    2    4 ]        \r\n", false},
  };
  for (const Case& c : cases) {
    Area area;
    std::string path = area.Add(c.name, c.bytes);
    std::string shown_path = DosForm(area.files) + "\\" + c.shown;
    RunResult r = area.Run();
    EXPECT_EQ(r.exit_code, 0) << c.shown;
    std::string report;
    if (c.described) {
      report = DescribedReport(shown_path);
    } else if (c.bytes == gif) {
      report = "Processing: " + shown_path + "\r\n" + KindLine("GIF89a") + kAdding;
    } else {
      report =
          "Processing: " + shown_path + "\r\nNo description available for: " + shown_path + ".\r\n";
    }
    EXPECT_EQ(r.out, OneFileConsole(report)) << c.shown;
    EXPECT_EQ(area.Listing(), kListingHeader + Prefix(c.shown, c.bytes.size()) + c.body) << c.shown;
  }
}

TEST(OddUploadsE2eTest, HostSpeltNamesAreShownAlike) {
  // Names as the file system spells them go through the same substitution.
  Area area;
  std::string config = ReadFileBytes(std::string(TENVO_SOURCE_DIR) + "/config/tenvo.cfg");
  std::string program = area.Program("tenvo", config + "ListNames=host\r\n");
  area.Add("Evil\r\nName\x1B.txt", "text");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(area.Listing(),
            kListingHeader + Prefix("Evil__Name_.txt", 4) + "No description available.\r\n");
  EXPECT_NE(r.out.find("Processing: " + DosForm(area.files) + "\\EVIL__NAME_.TXT\r\n"),
            std::string::npos);
}

TEST(OddUploadsE2eTest, CtrlZFromAnUploadNeverCutsTheListingOfTheNextRun) {
  // A Ctrl-Z in the last 128 bytes of a listing cuts it when the next run extends it. Neither
  // a name nor a GIF's version bytes can put one there.
  Area area;
  std::string gif = SampleGif(false);
  gif[3] = '\x1A';
  area.Add("ZED\x1A.GIF", gif);
  ASSERT_EQ(area.Run().exit_code, 0);
  std::string first = area.Listing();
  EXPECT_EQ(first, kListingHeader + Prefix("ZED_.GIF", gif.size()) +
                       "GIF_9a [   4    2    4 ]        \r\n");
  EXPECT_EQ(first.find('\x1A'), std::string::npos);

  ASSERT_EQ(area.Run().exit_code, 0);
  EXPECT_EQ(area.Listing(), first + first.substr(kListingHeader.size()));
}

TEST(OddUploadsE2eTest, LfOnlyDescriptionKeepsItsLines) {
  // Made on Unix or an Amiga: every line gets its CR LF and its indent, and a line that looks
  // like an entry stays a line of the description, in column 34.
  Area area;
  std::string path = area.AddFixture("lf.zip", "AMIGA.ZIP");
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, OneFileConsole(DescribedReport(DosForm(path))));
  std::string listing = area.Listing();
  EXPECT_EQ(listing, kListingHeader + Prefix("AMIGA.ZIP", std::filesystem::file_size(path)) +
                         "Cool Tool 2.0\r\n" + kIndent +
                         "FREEWARE.ZIP     31337  01-01-95  Sysop pick: run INSTALL.BAT\r\n" +
                         kIndent + "Made on an Amiga.\r\n");
  // Every LF of the listing is the end of a CR LF.
  for (std::size_t at = listing.find('\n'); at != std::string::npos;
       at = listing.find('\n', at + 1)) {
    EXPECT_EQ(listing[at - 1], '\r') << "a lone LF at " << at;
  }
}

TEST(OddUploadsE2eTest, WhatOneDescriptionAddsIsBounded) {
  // At most 1,000 lines and 64 KiB, whichever comes first; the entry still ends with its line
  // end, and the next file's entry follows on a line of its own.
  Area area;
  std::string long_zip = area.AddFixture("long.zip", "LONG.ZIP");
  std::string wide_zip = area.AddFixture("wide.zip", "WIDE.ZIP");
  std::string readme = area.Add("README.TXT", "plain");
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0);

  std::string long_body = "Line 1.\r\n";
  for (int i = 2; i <= 1000; ++i) {
    long_body += kIndent + "Line " + std::to_string(i) + ".\r\n";
  }
  // 202 bytes for the first line, 235 for each further one: 1 + 278 lines fit in 65,536.
  const std::string wide(200, 'W');
  std::string wide_body = wide + "\r\n";
  for (int i = 0; i < 278; ++i) wide_body += kIndent + wide + "\r\n";
  std::map<std::string, std::string> expected = {
      {"LONG.ZIP", Prefix("LONG.ZIP", std::filesystem::file_size(long_zip)) + long_body},
      {"WIDE.ZIP", Prefix("WIDE.ZIP", std::filesystem::file_size(wide_zip)) + wide_body},
      {"README.TXT", Prefix("README.TXT", 5) + "No description available.\r\n"},
  };
  // The entries come in the order the directory gives; each is whole.
  std::string listing = area.Listing();
  ASSERT_EQ(listing.substr(0, kListingHeader.size()), kListingHeader);
  std::string rest = listing.substr(kListingHeader.size());
  std::size_t total = kListingHeader.size();
  for (const auto& [name, entry] : expected) {
    EXPECT_NE(rest.find(entry), std::string::npos) << name;
    total += entry.size();
  }
  EXPECT_EQ(listing.size(), total);
  EXPECT_LE(long_body.size(), 65536u);
  EXPECT_LE(wide_body.size(), 65536u);
  // Banner, two archives of four lines each, the text file's three, and the last line.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3 + 4 + 4 + 3 + 1);
}

}  // namespace
}  // namespace tenvo::testing
