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

}  // namespace
}  // namespace tenvo::testing
