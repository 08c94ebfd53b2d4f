// Uploads as an upload hook names them: a name that names a file is that file alone, whatever
// characters it holds, and the listing is known by its identity alone; names with "*" or "?"
// are described at any path length; the 255-character limits count a name's characters as it
// is shown, and a path over them is named on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

namespace fs = std::filesystem;

const std::string kTooLong = "path too long (a full path may hold at most 255 characters)";

std::string Upper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return s;
}

// The console report (without its separator) and the listing entry of an archive that shows
// the fixture's FILE_ID.DIZ, as its name is shown.
std::string DescribedReport(const std::string& folder, const std::string& shown) {
  return "Processing: " + DosForm(folder) + "\\" + shown + "\r\n" + KindLine("ZIP") + kAdding;
}
std::string DescribedEntry(const std::string& shown, const std::string& path) {
  return Prefix(shown, fs::file_size(path)) + kDizBody;
}

// A folder below the area's files folder whose DOS form is that long.
std::string FolderOfDosLength(const Area& area, std::size_t length) {
  std::size_t have = DosForm(area.files).size() + 1;
  if (have + 1 > length) return "";
  std::string folder = area.files + "/" + std::string(length - have, 'd');
  fs::create_directories(folder);
  return folder;
}

// An upload hook names the one file that arrived. A name that names a file is that file,
// whatever characters it holds, in any letter case; a pattern applies only where no file has
// the name.
TEST(UploadNamesE2eTest, ExistingNameIsThatFileAlone) {
  struct Case {
    std::string argument;
    std::set<std::string> listed;  // host names
  } cases[] = {
      {"b*.zip", {"b*.zip"}},
      {"B*.ZIP", {"b*.zip"}},
      {"b?.zip", {"b?.zip"}},
      {"b1.zip", {"b1.zip"}},
      {"b*.*", {"b1.zip", "b2.zip", "b*.zip", "b?.zip"}},  // no such file: a pattern
      {"?2.zip", {"b2.zip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Area area;
    for (const char* name : {"b1.zip", "b2.zip", "b*.zip", "b?.zip", "a.zip"}) {
      area.AddFixture("diz.zip", name);
    }
    std::string console = Banner(), listing = kListingHeader;
    for (const std::string& name : HostOrder(area.files)) {
      if (!c.listed.contains(name)) continue;
      console += DescribedReport(area.files, Upper(name)) + Separator();
      listing += DescribedEntry(Upper(name), area.files + "/" + name);
    }

    RunResult r = RunTenvo({area.files + "/" + c.argument, "files.bbs"},
                           {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.out, console + "Mission accomplished!\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(area.Listing(), listing);
  }
}

// The README's hook line for an upload named FILES.BBS beside the listing files.bbs: the
// upload is listed, since the listing is known by its identity, not by its name.
TEST(UploadNamesE2eTest, UploadSpelledLikeTheListingIsListed) {
  Area area;
  std::string upload = area.AddFixture("diz.zip", "FILES.BBS");
  std::string listing = area.files + "/files.bbs";
  WriteFileBytes(listing, "SYSOP.ZIP   old entry\r\n");

  RunResult r = RunTenvo({upload, listing}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.out, OneFileConsole(DescribedReport(area.files, "FILES.BBS")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(listing),
            "SYSOP.ZIP   old entry\r\n" + DescribedEntry("FILES.BBS", upload));
  // The listing itself, named in either spelling, is still never listed.
  RunResult again = RunTenvo({area.files + "/files.bbs", area.files + "/files.bbs"},
                             {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(again.out, Banner() + "Mission accomplished!\r\n");
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(listing),
            "SYSOP.ZIP   old entry\r\n" + DescribedEntry("FILES.BBS", upload));
}

// Names that hold "*" or "?" are described however long their full path is: past 79
// characters as below them, by a run over their folder and by a run that names them.
TEST(UploadNamesE2eTest, WildcardCharactersInNamesAtAnyPathLength) {
  for (std::size_t length : {40, 80, 120, 240}) {
    SCOPED_TRACE(length);
    Area area;
    std::string folder = FolderOfDosLength(area, length);
    if (folder.empty()) GTEST_SKIP() << "temporary folder too deep";
    std::string question = folder + "/q?x.zip", star = folder + "/s*t.zip";
    fs::copy_file(Fixture("diz.zip"), question);
    fs::copy_file(Fixture("diz.zip"), star);
    SetLocalMtime(question, 1995, 3, 14);
    SetLocalMtime(star, 1995, 3, 14);

    std::string console = Banner(), listing = kListingHeader;
    for (const std::string& name : HostOrder(folder)) {
      console += DescribedReport(folder, Upper(name)) + Separator();
      listing += DescribedEntry(Upper(name), folder + "/" + name);
    }
    RunResult r = RunTenvo({folder, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.out, console + "Mission accomplished!\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(area.Listing(), listing);

    fs::remove(area.work + "/files.bbs");
    RunResult one = RunTenvo({question, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(one.out, OneFileConsole(DescribedReport(folder, "Q?X.ZIP")));
    EXPECT_EQ(one.exit_code, 0);
    EXPECT_EQ(area.Listing(), kListingHeader + DescribedEntry("Q?X.ZIP", question));
  }
}

// An 84-character name of 244 bytes (80 characters of three bytes in UTF-8, each one CP437
// character) has a full path of far fewer than 255 characters, however many bytes: it is
// described by the hook's run that names it and by a run over its folder alike.
TEST(UploadNamesE2eTest, LongUtf8NameCountsItsCharacters) {
  std::string host;
  for (int i = 0; i < 80; ++i) host += "\xE2\x96\x91";  // U+2591, CP437 0xB0
  host += ".zip";
  ASSERT_EQ(host.size(), 244u);
  const std::string shown = std::string(80, '\xB0') + ".ZIP";
  Area area;
  std::string upload = area.AddFixture("diz.zip", host);
  ASSERT_GT(DosForm(upload).size(), 255u);  // what a count of bytes would refuse
  std::string console = OneFileConsole(DescribedReport(area.files, shown));

  for (const std::string& argument : {upload, area.files}) {
    SCOPED_TRACE(argument == upload ? "named" : "folder");
    fs::remove(area.work + "/files.bbs");
    RunResult r = RunTenvo({argument, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.out, console);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(area.Listing(), kListingHeader + DescribedEntry(shown, upload));
  }
}

// A file whose full path is longer than 255 characters, counted as shown, is named on the
// sysop's channel with the reason: the run that names it ends with exit code 2, a run over its
// folder lists it undescribed and warns. A name that fits only in characters, not in bytes, is
// described beside it.
TEST(UploadNamesE2eTest, PathOverTheLimitIsNamedOnStandardError) {
  Area area;
  std::string folder = FolderOfDosLength(area, 150);
  if (folder.empty()) GTEST_SKIP() << "temporary folder too deep";
  std::string over_name = std::string(101, 'o') + ".zip";  // 150 + 1 + 105 = 256
  std::string fits_name;  // 150 + 1 + 104 = 255 characters, 150 + 1 + 204 bytes
  for (int i = 0; i < 100; ++i) fits_name += "\xC3\xA9";  // U+00E9, CP437 0x82
  fits_name += ".zip";
  std::string over = folder + "/" + over_name, fits = folder + "/" + fits_name;
  for (const std::string& path : {over, fits}) {
    fs::copy_file(Fixture("diz.zip"), path);
    SetLocalMtime(path, 1995, 3, 14);
  }
  const std::string fits_shown = std::string(100, '\x82') + ".ZIP";
  ASSERT_EQ(DosForm(folder).size() + 1 + fits_shown.size(), 255u);
  std::string host_over = fs::canonical(folder).string() + "/" + over_name;

  RunResult named = RunTenvo({over, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(named.out, Banner() + PathTooLongReport(2));
  EXPECT_EQ(named.err, "tenvo: " + host_over + ": " + kTooLong + "\n" + NoFilesCounts());
  EXPECT_EQ(named.exit_code, 2);
  EXPECT_FALSE(fs::exists(area.work + "/files.bbs"));

  std::string console = Banner(), listing = kListingHeader;
  for (const std::string& name : HostOrder(folder)) {
    if (name == over_name) {
      std::string full = DosForm(over);
      console += "Processing: " + full + "\r\nNo description available for: " + full + ".\r\n" +
                 Separator();
      listing += Prefix(Upper(over_name), fs::file_size(over)) + "No description available.\r\n";
    } else {
      console += DescribedReport(folder, fits_shown) + Separator();
      listing += DescribedEntry(fits_shown, fits);
    }
  }
  RunResult all = RunTenvo({folder, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(all.out, console + "Mission accomplished!\r\n");
  EXPECT_EQ(all.err, "tenvo: " + host_over + ": " + kTooLong + ": listed without a description\n" +
                         CountsLine(2, 1, 0, 1, 1));
  EXPECT_EQ(all.exit_code, 0);
  EXPECT_EQ(area.Listing(), listing);
}

}  // namespace
}  // namespace tenvo::testing
