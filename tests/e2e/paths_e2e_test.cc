// Paths as a sysop types them: deep file areas and listings carried whole up to 255 characters
// in DOS form, a longer one refused with its exit code, and each argument looked up in the
// spelling typed before any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    "Filename       Size      Date    Description of File Contents\r\n"
    "============ ========  ========  =============================================\r\n";

// A new directory below the temporary one whose DOS form is exactly that long.
std::string DeepDir(const TempDir& dir, const std::string& tag, std::size_t dos_length) {
  std::string path = dir / tag;
  if (DosForm(path).size() > dos_length) return "";
  std::size_t room = dos_length - DosForm(path).size();
  if (room == 1) {  // no component is one character long with its separator
    path += "x";
    room = 0;
  }
  while (room > 0) {
    std::size_t n = std::min<std::size_t>(50, room - 1);
    if (room - 1 - n == 1) --n;
    path += "/" + std::string(n, 'd');
    room -= 1 + n;
  }
  fs::create_directories(path);
  return path;
}

// Every regular file below the directory, as paths relative to it.
std::set<std::string> FilesBelow(const TempDir& dir) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir.path()).string());
  }
  return files;
}

std::string Upper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return s;
}

// A plain file of three bytes dated 2024-02-29, and its console report and listing entry.
std::string AddPlain(const std::string& dir, const std::string& name) {
  WriteFileBytes(dir + "/" + name, "abc");
  SetLocalMtime(dir + "/" + name, 2024, 2, 29);
  std::string shown = Upper(name);
  return shown + std::string(shown.size() < 12 ? 12 - shown.size() : 0, ' ') +
         "        3  02-29-24  No description available.\r\n";
}
std::string PlainReport(const std::string& full) {
  return "Processing: " + full + "\r\nNo description available for: " + full + ".\r\n" +
         Separator();
}

TEST(PathsE2eTest, ListingIsWrittenWhereItIsNamedUpTo255Characters) {
  std::string dots;
  for (int i = 0; i < 150; ++i) dots += "./";
  struct Case {
    std::size_t dos_length;  // of the listing's full path
    bool written;
    std::string relative;  // a relative listing argument, from the listing's directory
  } cases[] = {
      {76, true, ""},  // directory of 66 characters
      {77, true, ""},  // of 67, once written as a cut name one folder up
      {79, true, ""},
      {80, true, ""},
      {255, true, ""},
      {256, false, ""},
      {256, false, "files.bbs"},         // long only through the working directory
      {100, false, dots + "files.bbs"},  // typed longer than 255, naming a short path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dos_length) + " " + c.relative.substr(0, 20));
    TempDir dir;
    std::string area = dir.MakeDir("area");
    std::string entry = AddPlain(area, "a.txt");
    std::string out = DeepDir(dir, "out", c.dos_length - 10);  // 10: "\FILES.BBS"
    if (out.empty()) GTEST_SKIP() << "temporary folder too deep";
    std::string listing = c.relative.empty() ? out + "/files.bbs" : c.relative;

    RunResult r = RunTenvo({area, listing}, {.cwd = out});
    std::set<std::string> expected_files = {"area/a.txt"};
    if (c.written) {
      EXPECT_EQ(r.out,
                Banner() + PlainReport(DosForm(area) + "\\A.TXT") + "Mission accomplished!\r\n");
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(ReadFileBytes(out + "/files.bbs"), kHeader + entry);
      expected_files.insert(fs::relative(out + "/files.bbs", dir.path()).string());
    } else {
      EXPECT_EQ(r.out, Banner() + PathTooLongReport(7));
      EXPECT_EQ(r.exit_code, 7);
    }
    EXPECT_EQ(FilesBelow(dir), expected_files);  // nothing written anywhere else
  }
}

TEST(PathsE2eTest, SearchedDirectoryUpTo255Characters) {
  struct Case {
    std::size_t dir_length;  // DOS form of the searched directory
    std::string pattern;     // appended to it; empty: the directory itself
    bool found;
  } cases[] = {
      {67, "", true},  // once the end of what a directory could hold
      {80, "", true},
      {251, "", true},         // with "\*.*" exactly 255; the file's own path is longer
      {252, "", false},        // with "\*.*" 256
      {249, "/*.TXT", true},   // 255
      {250, "/*.TXT", false},  // 256
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dir_length) + c.pattern);
    TempDir dir;
    std::string area = DeepDir(dir, "area", c.dir_length);
    if (area.empty()) GTEST_SKIP() << "temporary folder too deep";
    std::string entry = AddPlain(area, "a.txt");

    RunResult r = RunTenvo({area + c.pattern, "files.bbs"}, {.cwd = dir.path()});
    if (c.found) {
      EXPECT_EQ(r.out,
                Banner() + PlainReport(DosForm(area) + "\\A.TXT") + "Mission accomplished!\r\n");
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), kHeader + entry);
    } else {
      EXPECT_EQ(r.out, Banner() + PathTooLongReport(2));
      EXPECT_EQ(r.exit_code, 2);
      EXPECT_FALSE(fs::exists(dir / "files.bbs"));
    }
  }
}

// In a directory of 249 characters, B.GIF has a full path of exactly 255 and is described. A
// longer name has no path that fits: it is listed, undescribed, and never read under its path
// cut to 255, which would be B.GIF's.
TEST(PathsE2eTest, FileWhosePathDoesNotFitIsListedUnread) {
  TempDir dir;
  std::string area = DeepDir(dir, "area", 249);
  if (area.empty()) GTEST_SKIP() << "temporary folder too deep";
  WriteFileBytes(area + "/B.GIF", SampleGif(false));
  SetLocalMtime(area + "/B.GIF", 2024, 2, 29);
  std::string long_entry = AddPlain(area, "B.GIF.ZIP");
  std::string size = std::to_string(SampleGif(false).size());
  std::string console = Banner(), listing = kHeader;
  for (const std::string& name : HostOrder(area)) {
    std::string full = DosForm(area) + "\\" + name;
    if (name == "B.GIF") {
      console += "Processing: " + full + "\r\nAssuming file is a: GIF89a\r\n" +
                 "Adding description to output file ... done!\r\n" + Separator();
      listing += "B.GIF       " + std::string(9 - size.size(), ' ') + size +
                 "  02-29-24  GIF89a [   4    2    4 ]        \r\n";
    } else {
      console += PlainReport(full);
      listing += long_entry;
    }
  }
  RunResult r = RunTenvo({area, "files.bbs"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, console + "Mission accomplished!\r\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), listing);
}

// An archive whose full path has all 255 characters is described by every family's shipped
// extractor: the command for the interpreter, with that path quoted and the member's name, is
// longer than any text of the program, and runs whole.
TEST(PathsE2eTest, ArchivesWithFullPathsOf255CharactersAreDescribed) {
  const std::string body = "  Tenvo Test Archive 1.0\r\n" + kIndent + "Shows a FILE_ID.DIZ.\r\n";
  for (const char* extension : {"ZIP", "ARJ", "LZH", "ARC", "RAR"}) {
    SCOPED_TRACE(extension);
    TempDir dir;
    std::string area = DeepDir(dir, "area", 249);  // with "\D.ZIP" exactly 255
    if (area.empty()) GTEST_SKIP() << "temporary folder too deep";
    std::string work = dir.MakeDir("work");
    std::string lower = extension;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    std::string path = area + "/D." + extension;
    WriteFileBytes(path, ReadFileBytes(Fixture("diz." + lower)));
    SetLocalMtime(path, 1995, 3, 14);

    RunResult r = RunTenvo({area, "files.bbs"}, {.cwd = work});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(work + "/files.bbs"),
              kHeader + Prefix(std::string("D.") + extension, fs::file_size(path)) + body);
  }
}

// An upload named FILES.BBS beside the sysop's files.bbs: the listing is the file whose
// spelling was typed, and the other one is an upload like any other. The listing is known by
// its identity alone, so the other spelling of its name gets its entry.
TEST(PathsE2eTest, ListingTypedSpellingIsTriedFirst) {
  struct Case {
    std::string listing;  // argument; relative ones from inside the area
    bool from_area;
    std::string grows;  // the file that receives the entries
  } cases[] = {
      {"area/files.bbs", false, "files.bbs"},
      {"area/FILES.BBS", false, "FILES.BBS"},
      {"files.bbs", true, "files.bbs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing);
    TempDir dir;
    std::string area = dir.MakeDir("area");
    std::string plain = AddPlain(area, "a.txt");
    WriteFileBytes(area + "/FILES.BBS", "upload\r\n");
    WriteFileBytes(area + "/files.bbs", "sysop\r\n");
    SetLocalMtime(area + "/FILES.BBS", 2024, 2, 29);
    SetLocalMtime(area + "/files.bbs", 2024, 2, 29);
    std::string listing = c.from_area ? c.listing : dir / c.listing;
    bool sysop = c.grows == "files.bbs";
    std::string other = sysop ? "FILES.BBS" : "files.bbs";
    std::string console = Banner(), entries;
    for (const std::string& name : HostOrder(area)) {
      if (name == c.grows) continue;
      console += PlainReport(DosForm(area) + "\\" + Upper(name));
      entries += name == "a.txt" ? plain
                                 : "FILES.BBS    " + std::string(sysop ? "       8" : "       7") +
                                       "  02-29-24  No description available.\r\n";
    }

    RunResult r = RunTenvo({area, listing}, {.cwd = c.from_area ? area : dir.path()});
    EXPECT_EQ(r.out, console + "Mission accomplished!\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ReadFileBytes(area + "/files.bbs"), "sysop\r\n" + (sysop ? entries : ""));
    EXPECT_EQ(ReadFileBytes(area + "/FILES.BBS"), "upload\r\n" + (sysop ? "" : entries));
  }
}

// Two folders whose names differ only in letter case: each argument reaches the one typed,
// for the search and for the listing alike.
TEST(PathsE2eTest, DirectoriesTypedSpellingIsTriedFirst) {
  for (const std::string typed : {"Area", "AREA"}) {
    SCOPED_TRACE(typed);
    TempDir dir;
    std::string entries[2] = {AddPlain(dir.MakeDir("Area"), "mixed.txt"),
                              AddPlain(dir.MakeDir("AREA"), "upper.txt")};
    bool mixed = typed == "Area";
    std::string reached = dir / (mixed ? "Area" : "AREA");

    RunResult r = RunTenvo({dir / typed, dir / (typed + "/out.bbs")}, {.cwd = dir.path()});
    std::string name = mixed ? "MIXED.TXT" : "UPPER.TXT";
    EXPECT_EQ(r.out, Banner() + PlainReport(DosForm(dir / "AREA") + "\\" + name) +
                         "Mission accomplished!\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ReadFileBytes(reached + "/out.bbs"), kHeader + entries[mixed ? 0 : 1]);
    EXPECT_FALSE(fs::exists(dir / (mixed ? "AREA/out.bbs" : "Area/out.bbs")));
  }
}

}  // namespace
}  // namespace tenvo::testing
