// Names as the sysop types them and as the host spells them, through the whole program: a
// new listing keeps the typed name, a long name given as the files to query names that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

TEST(TypedNamesE2eTest, NewListingKeepsTheNameAsTyped) {
  Area area;
  std::string notes = area.Add("NOTES.TXT", "plain text\r\n");
  std::size_t size = std::filesystem::file_size(notes);
  for (const std::string& typed :
       {std::string("MyUploadsListing.BBS"), std::string("Lists/Area One.bbs")}) {
    std::filesystem::create_directories(area.work + "/Lists");
    RunResult r = RunTenvo({area.files, typed}, {.cwd = area.work});
    EXPECT_EQ(r.exit_code, 0) << typed << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileBytes(area.work + "/" + typed),
              kListingHeader + Prefix("NOTES.TXT", size) + "No description available.\r\n")
        << typed;
  }
  // Nothing was made under another spelling.
  EXPECT_FALSE(std::filesystem::exists(area.work + "/myupload.bbs"));
  EXPECT_FALSE(std::filesystem::exists(area.work + "/myuploadslisting.bbs"));
}

// A long name given as the files to query names that one file, as a run over its folder
// lists it; a wildcard keeps its DOS rules.
TEST(TypedNamesE2eTest, LongNamedFileIsFoundByItsName) {
  Area area;
  std::string reader = area.AddFixture("diz.zip", "qwk_offline_reader.zip");
  area.AddFixture("diz.zip", "other.zip");
  std::size_t size = std::filesystem::file_size(reader);
  RunResult r = RunTenvo({reader, "files.bbs"}, {.cwd = area.work});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::string listing = area.Listing();
  EXPECT_TRUE(listing.starts_with(kListingHeader + Prefix("QWK_OFFLINE_READER.ZIP", size)))
      << listing;
  EXPECT_EQ(listing.find("OTHER.ZIP"), std::string::npos) << listing;

  std::filesystem::remove(area.work + "/files.bbs");
  RunResult wild = RunTenvo({area.files + "/qwk*.*", "files.bbs"}, {.cwd = area.work});
  EXPECT_EQ(wild.exit_code, 0) << wild.out;
  EXPECT_NE(area.Listing().find("QWK_OFFLINE_READER.ZIP"), std::string::npos);
  EXPECT_EQ(area.Listing().find("OTHER.ZIP"), std::string::npos);
}

const std::string kDizBody = "  Tenvo Test Archive 1.0\r\n" + kIndent + "Shows a FILE_ID.DIZ.\r\n";

// UTF-8 host names are listed in CP437, one byte per character, so the columns stay in
// place; a character CP437 lacks is "_"; the file is still opened by its host name, so an
// archive is described whatever its name.
TEST(TypedNamesE2eTest, NamesAreListedInCp437) {
  struct Case {
    std::string host;   // the name on the host, UTF-8 or not
    std::string shown;  // as the console and the listing show it
    bool archive;
  } cases[] = {
      {"café.zip", "CAF\x82.ZIP", true},
      {"\xC5\xB4"
       "ales.zip",
       "_ALES.ZIP", true},                               // U+0174, not in CP437
      {"\xE6\x97\xA5\xE6\x9C\xAC.zip", "__.ZIP", true},  // two CJK characters
      {"a\xC2\x9B"
       "b.txt",
       "A_B.TXT", false},                     // U+009B (CSI), a C1 control
      {"raw\xE9.txt", "RAW\xE9.TXT", false},  // not UTF-8: kept
  };
  for (const Case& c : cases) {
    Area area;
    std::string path =
        c.archive ? area.AddFixture("diz.zip", c.host) : area.Add(c.host, "plain text\r\n");
    std::size_t size = std::filesystem::file_size(path);
    RunResult r = area.Run();
    EXPECT_EQ(r.exit_code, 0) << c.shown;
    EXPECT_EQ(r.err, "") << c.shown;
    std::string shown_path = DosForm(area.files) + "\\" + c.shown;
    std::string report = "Processing: " + shown_path + "\r\n" +
                         (c.archive ? KindLine("ZIP") + kAdding
                                    : "No description available for: " + shown_path + ".\r\n");
    EXPECT_EQ(r.out, OneFileConsole(report)) << c.shown;
    EXPECT_EQ(area.Listing(), kListingHeader + Prefix(c.shown, size) +
                                  (c.archive ? kDizBody : "No description available.\r\n"))
        << c.shown;
  }
}

// Two uploads whose names differ only in letter case are one name to an importer once
// upper-cased: one warning names both.
TEST(TypedNamesE2eTest, NamesThatDifferOnlyInCaseGetAWarning) {
  Area area;
  area.Add("sysop.zip", "one");
  area.Add("SYSOP.ZIP", "two");
  area.Add("other.txt", "three");
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0);
  std::string folder = std::filesystem::canonical(area.files).string();
  EXPECT_EQ(r.err, "tenvo: " + folder +
                       "/sysop.zip: differs only in letter case from SYSOP.ZIP (ListNames=host "
                       "keeps them apart)\n" +
                       CountsLine(3, 0, 0, 3, 1));
}

}  // namespace
}  // namespace tenvo::testing
