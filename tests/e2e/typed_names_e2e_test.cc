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

// Two uploads the listing shows under one name (a blank and "_", a control byte and "_", two
// characters CP437 lacks) are one entry to every importer: one warning names both host
// spellings, as for case twins, and says whether ListNames=host keeps them apart. A name with
// a blank is also one that FILES.BBS readers cannot find.
TEST(TypedNamesE2eTest, LookAlikeNamesGetAWarning) {
  const std::string blank_lost =
      ": the name holds a blank, listed as \"_\": FILES.BBS readers cannot find the file\n";
  struct Case {
    std::string first, second;  // in name order: the second is warned of
    std::string reason;
    std::string also;  // lines after it, each after the folder's path
    int warnings;
  } cases[] = {
      {"GOOD GAME.TXT", "GOOD_GAME.TXT",
       "is listed under the same name as GOOD GAME.TXT: a blank is \"_\" in the listing",
       "/GOOD GAME.TXT" + blank_lost, 2},
      {"a\x01"
       "b.txt",
       "a_b.txt",
       "is listed under the same name as a_b.txt: a control character is \"_\" in the listing", "",
       1},
      {"\xE6\x97\xA5.txt", "\xE6\x9C\x88.txt",  // two CJK characters
       "is listed under the same name as \xE6\x97\xA5.txt: a character the listing's code page "
       "lacks is \"_\" there (ListNames=host keeps them apart)",
       "", 1},
  };
  for (const Case& c : cases) {
    Area area;
    area.Add(c.second, "two");
    area.Add("other.txt", "three");
    area.Add(c.first, "one");
    RunResult r = area.Run();
    EXPECT_EQ(r.exit_code, 0) << c.second;
    std::string folder = std::filesystem::canonical(area.files).string();
    std::string also = c.also.empty() ? "" : "tenvo: " + folder + c.also;
    EXPECT_EQ(r.err, "tenvo: " + folder + "/" + c.second + ": " + c.reason + "\n" + also +
                         CountsLine(3, 0, 0, 3, c.warnings))
        << c.second;
  }
}

// With ListNames=host a UTF-8 name stays UTF-8, so an importer on a UTF-8 system finds the
// file; its width counts characters, so the columns stay in place. A C1 control, a control
// byte and a blank are "_" as everywhere; bytes that are not UTF-8 are kept.
TEST(TypedNamesE2eTest, HostNamesStayUtf8) {
  struct Case {
    std::string host;    // the name on the host
    std::string listed;  // as the listing writes it
    std::size_t columns;
    bool archive;
  } cases[] = {
      {"caf\xC3\xA9.zip", "caf\xC3\xA9.zip", 8, true},
      {"\xE6\x97\xA5\xE6\x9C\xAC.zip", "\xE6\x97\xA5\xE6\x9C\xAC.zip", 6, true},
      {"Long Name \xC3\xA9t\xC3\xA9.txt", "Long_Name_\xC3\xA9t\xC3\xA9.txt", 17, false},
      {"a\xC2\x9B"
       "b\x1B.txt",
       "a_b_.txt", 8, false},
      {"raw\xE9.txt", "raw\xE9.txt", 8, false},
  };
  for (const Case& c : cases) {
    Area area;
    std::string path =
        c.archive ? area.AddFixture("diz.zip", c.host) : area.Add(c.host, "plain text\r\n");
    std::string program =
        area.Program("tenvo", ReadFileBytes(std::string(TENVO_SOURCE_DIR) + "/config/tenvo.cfg") +
                                  "ListNames=host\r\n");
    RunResult r = area.Run(program);
    EXPECT_EQ(r.exit_code, 0) << c.listed;
    std::string digits = std::to_string(std::filesystem::file_size(path));
    std::string prefix = c.listed + std::string(c.columns < 12 ? 12 - c.columns : 0, ' ') +
                         std::string(9 - digits.size(), ' ') + digits + "  03-14-95  ";
    EXPECT_EQ(area.Listing(),
              kListingHeader + prefix + (c.archive ? kDizBody : "No description available.\r\n"))
        << c.listed;
    // ListNames=upper keeps the CP437 form.
    std::filesystem::remove(area.work + "/files.bbs");
    RunResult upper = area.Run();
    EXPECT_EQ(upper.exit_code, 0);
    EXPECT_EQ(area.Listing().find(c.listed), std::string::npos) << c.listed;
  }
}

}  // namespace
}  // namespace tenvo::testing
