// Crafted uploads against the real extractors: what one extraction may leave is bounded in
// total, whatever an extractor's own case folding matches goes with the run's scratch folder,
// an archive's hard link never brings a sysop's file in, and nothing an extractor prints
// reaches the terminal raw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

const std::string kNone = "No description available.\r\n";

// Makes a crafted upload with tests/data/archives/make_hostile.py.
void MakeHostile(const std::string& kind, const std::string& path, const std::string& arg = "") {
  std::string script = std::string(TENVO_SOURCE_DIR) + "/tests/data/archives/make_hostile.py";
  std::string command = "python3 '" + script + "' " + kind + " '" + path + "'";
  if (!arg.empty()) command += " '" + arg + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  SetLocalMtime(path, 1995, 3, 14);
}

std::string Entry(const std::string& path, const std::string& name, const std::string& body) {
  return Prefix(name, std::filesystem::file_size(path)) + body;
}

// 7-Zip extracts everything inside a folder member named FILE_ID.DIZ. Beyond 64 MiB or 10,000
// entries in the scratch folder the extractor's group is stopped and that archive gets no
// description (its DESC.SDI is not tried either); the next archive gets its own, and nothing
// is left.
TEST(CraftedUploadsE2eTest, WhatOneExtractionLeavesIsBoundedInTotal) {
  struct Case {
    const char* kind;
    const char* name;
  } cases[] = {{"large-folder", "LARGE.ARJ"}, {"many-folders", "FOLDERS.ARJ"}};
  for (const Case& c : cases) {
    Area area;
    std::string crafted = area.files + "/" + c.name;
    MakeHostile(c.kind, crafted);
    std::string later = area.AddFixture("diz.zip", "LATER.ZIP");
    RunResult r = area.Run();
    EXPECT_EQ(r.exit_code, 0) << c.kind << r.out << r.err;
    std::string listing = area.Listing();
    EXPECT_NE(listing.find(Entry(crafted, c.name, kNone)), std::string::npos) << c.kind << "\n"
                                                                              << listing;
    EXPECT_NE(listing.find(Entry(later, "LATER.ZIP", kDizBody)), std::string::npos) << c.kind;
    EXPECT_NE(r.err.find("tenvo: " + crafted +
                         ": extraction stopped: it left more than 64 MiB or 10,000 entries in "
                         "the scratch folder\n"),
              std::string::npos)
        << c.kind << r.err;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << c.kind;
  }
}

// 7-Zip matches file_<dotless i>d.diz and DE<long s>C.<long s>DI for the two names in any
// locale; the program folds ASCII letters only, so it neither reads nor names them, and they
// go with the scratch folder's emptying after their archive: nothing piles up from archive to
// archive, nothing outlives the run.
TEST(CraftedUploadsE2eTest, UnicodeCaseVariantsGoWithTheirArchive) {
  Area area;
  std::vector<std::string> crafted;
  for (const char* name : {"UNI1.ARJ", "UNI2.ARJ", "UNI3.ARJ"}) {
    crafted.push_back(area.files + "/" + name);
    MakeHostile("unicode-case", crafted.back());
  }
  std::string later = area.AddFixture("diz.zip", "LATER.ZIP");
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string listing = area.Listing();
  for (const std::string& path : crafted) {
    std::string name = std::filesystem::path(path).filename().string();
    EXPECT_NE(listing.find(Entry(path, name, kNone)), std::string::npos) << listing;
  }
  EXPECT_NE(listing.find(Entry(later, "LATER.ZIP", kDizBody)), std::string::npos) << listing;
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A TAR whose first bytes are 60 EA passes for ARJ, and 7-Zip opens it; its FILE_ID.DIZ is a
// hard link to the listing, named as the sysop named it. Extracted in the scratch folder, the
// link finds no such file; the listing is only ever extended with the run's own entries.
TEST(CraftedUploadsE2eTest, PolyglotLinkNeverBringsTheListingIn) {
  Area area;
  std::string crafted = area.files + "/POLY.ARJ";
  MakeHostile("polyglot", crafted, "files.bbs");
  const std::string old = "OLD.ZIP           1  01-01-95  The sysop's own entry\r\n";
  WriteFileBytes(area.work + "/files.bbs", old);
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(area.Listing(), old + Entry(crafted, "POLY.ARJ", kNone));
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// An extractor that leaves FILE_ID.DIZ as a second name of a readable file elsewhere: the file
// is never read (a hard link can name any file of the sysop's on the same file system), it
// keeps its name and contents, and the next archive gets its own description.
TEST(CraftedUploadsE2eTest, DescriptionOfMoreThanOneNameIsNeverRead) {
  Area area;
  std::string secret = area.dir.Write("secret.txt", "The sysop's notes\r\n");
  std::string linker =
      area.Script("linker.sh", "case \"$1\" in *LINKED*) ln '" + secret +
                                   "' FILE_ID.DIZ ;;\n"
                                   "  *) exec unzip -o -j -C -qq \"$1\" \"$2\" ;;\n"
                                   "esac\n");
  std::string program = area.Program("tenvo", "unZIP=" + linker + "\r\n");
  std::string linked = area.AddFixture("none.zip", "LINKED.ZIP");
  std::string later = area.AddFixture("diz.zip", "LATER.ZIP");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string listing = area.Listing();
  EXPECT_NE(listing.find(Entry(linked, "LINKED.ZIP", kNone)), std::string::npos) << listing;
  EXPECT_NE(listing.find(Entry(later, "LATER.ZIP", kDizBody)), std::string::npos) << listing;
  EXPECT_EQ(listing.find("notes"), std::string::npos) << listing;
  EXPECT_EQ(ReadFileBytes(secret), "The sysop's notes\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// unzip names the archive in its messages, with the name's ESC sequence, BEL and CR: on the
// sysop's terminal they are "_", and the message's own line ends stay.
TEST(CraftedUploadsE2eTest, ExtractorMessagesReachTheTerminalFiltered) {
  Area area;
  // No "[" in it: a name with one reaches the extractor as /dev/fd/N.
  std::string name =
      "ev\x1b"
      "cil\x07\rFAKE.zip";
  std::string path = area.Add(name, "PK\x03\x04 not a real archive");
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.err.find("ev_cil__FAKE.zip"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n"), std::string::npos) << r.err;
  for (std::size_t i = 0; i < r.err.size(); ++i) {
    auto byte = static_cast<unsigned char>(r.err[i]);
    bool line_end = byte == '\n' || (byte == '\r' && i + 1 < r.err.size() && r.err[i + 1] == '\n');
    EXPECT_FALSE((byte < 0x20 && byte != '\t' && !line_end) || byte == 0x7F)
        << "byte " << static_cast<int>(byte) << " at " << i;
  }
  (void)path;
}

// unzip, handed a file that begins with PK but is no ZIP, tries NAME.zip beside it: "GAME"
// gets no description from "GAME.zip", whether directories are read in process or not, and
// "GAME.zip" still gets its own.
TEST(CraftedUploadsE2eTest, NoFileGetsTheDescriptionOfTheArchiveBesideIt) {
  Area area;
  std::string game = area.Add("GAME", "PK\x03\x04 not a real archive");
  std::string zip = area.AddFixture("diz.zip", "GAME.zip");
  std::string config = ReadFileBytes(std::string(TENVO_SOURCE_DIR) + "/config/tenvo.cfg");
  std::size_t key = config.find("\nInProcess=yes");
  ASSERT_NE(key, std::string::npos);
  for (const char* in_process : {"yes", "no "}) {
    SCOPED_TRACE(in_process);
    std::filesystem::remove(area.work + "/files.bbs");
    config.replace(key + 11, 3, in_process);
    RunResult r = area.Run(area.Program("tenvo", config));
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string listing = area.Listing();
    EXPECT_NE(listing.find(Entry(game, "GAME", kNone)), std::string::npos) << listing;
    EXPECT_NE(listing.find(Entry(zip, "GAME.ZIP", kDizBody)), std::string::npos) << listing;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  }
}

// A file whose full path is over 255 characters is listed without a description on a route
// of its own: its name reaches the console and the listing filtered there too.
TEST(CraftedUploadsE2eTest, LongPathRouteShowsNamesFiltered) {
  Area area;
  // The folder fits a path's 255 characters; with the name, the full path does not.
  std::string deep = area.files;
  while (deep.size() < 200) deep += "/" + std::string(40, 'd');
  deep += "/" + std::string(245 - deep.size(), 'e');
  std::filesystem::create_directories(deep);
  std::string name = "ev\x1b[31mil\r\nFAKE LINE.TXT";
  WriteFileBytes(deep + "/" + name, "text");
  SetLocalMtime(deep + "/" + name, 1995, 3, 14);
  RunResult r = RunTenvo({deep, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::string shown = "EV_[31MIL__FAKE LINE.TXT";
  EXPECT_NE(r.out.find(shown + "\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(shown + ".\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(area.Listing(), kListingHeader + Prefix(shown, 4) + kNone);
}

}  // namespace
}  // namespace tenvo::testing
