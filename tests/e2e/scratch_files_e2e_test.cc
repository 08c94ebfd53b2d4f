// The description files in the run's scratch folder belong to the program: whatever an
// extractor left under their names, and whatever mode an archive gave them, the run goes on
// and every archive gets its own description or none. The sysop's current directory is never
// written: what is there under those names stays as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/e2e/unprivileged_run.h"

namespace tenvo::testing {
namespace {

const std::string kSdiBody = "Tenvo test archive, described by DESC.SDI\r\n";
const std::string kNone = "No description available.\r\n";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// An archive whose description is stored without permissions (unzip and 7-Zip restore the mode,
// lhasa too from a Unix header) is still read: the extracted file is the program's own.
TEST(ScratchFilesE2eTest, DescriptionStoredWithoutPermissionsIsRead) {
  UnprivilegedRun as;
  if (!as.Possible()) GTEST_SKIP() << kNoUnprivilegedUser;
  for (const char* fixture : {"locked.zip", "locked.arj", "locked.lzh"}) {
    Area area;
    std::string program = area.Program("tenvo", ShippedConfig());
    std::string name = Upper(fixture);
    std::string path = area.AddFixture(fixture, name);
    area.AddFixture("diz.zip", "LATER.ZIP");
    ASSERT_TRUE(as.Prepare(area));
    RunResult r = as.Run(area, program);
    EXPECT_EQ(r.exit_code, 0) << fixture << "\n" << r.out << r.err;
    std::string listing = area.Listing();
    EXPECT_NE(listing.find(Prefix(name, std::filesystem::file_size(path)) + kDizBody),
              std::string::npos)
        << fixture << "\n"
        << listing;
    EXPECT_NE(
        listing.find(Prefix("LATER.ZIP", std::filesystem::file_size(area.files + "/LATER.ZIP")) +
                     kDizBody),
        std::string::npos)
        << fixture;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << fixture;
  }
}

// An extractor that leaves FILE_ID.DIZ as a second name of another file, unreadable: that
// file's mode is never changed, this archive gets no description, and the run goes on.
TEST(ScratchFilesE2eTest, UnreadableHardLinkIsNeitherChangedNorRead) {
  UnprivilegedRun as;
  if (!as.Possible()) GTEST_SKIP() << kNoUnprivilegedUser;
  Area area;
  std::string shared = area.dir.Write("shared.txt", "Not for the listing\r\n");
  std::string fake = area.Script("linker.sh",
                                 "[ \"$2\" = FILE_ID.DIZ ] && case \"$1\" in\n"
                                 "  *LINKED*) ln '" +
                                     shared +
                                     "' FILE_ID.DIZ ;;\n"
                                     "  *) printf 'Own words\\r\\n' > FILE_ID.DIZ ;;\n"
                                     "esac\nexit 0\n");
  std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
  std::string linked = area.AddFixture("none.zip", "LINKED.ZIP");
  std::string other = area.AddFixture("none.zip", "OTHER.ZIP");
  ASSERT_TRUE(as.Prepare(area));
  chown(shared.c_str(), as.uid, as.gid);  // owned by the runner, so a change would succeed
  chmod(shared.c_str(), 0);
  RunResult r = as.Run(area, program);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string listing = area.Listing();
  EXPECT_NE(listing.find(Prefix("LINKED.ZIP", std::filesystem::file_size(linked)) + kNone),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(Prefix("OTHER.ZIP", std::filesystem::file_size(other)) + "Own words\r\n"),
            std::string::npos)
      << listing;
  struct stat st {};
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u);
  EXPECT_EQ(st.st_nlink, 1u);  // the second name went
  chmod(shared.c_str(), 0644);
  EXPECT_EQ(ReadFileBytes(shared), "Not for the listing\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// An extractor that leaves FILE_ID.DIZ as a second name of a read-only file elsewhere, which
// this process may read: a file of more than one name is no description, and removing the
// name changes nothing of that file, its mode least of all.
TEST(ScratchFilesE2eTest, ReadOnlyHardLinkKeepsItsMode) {
  Area area;
  std::string shared = area.dir.Write("shared.txt", "Shared words\r\n");
  std::string fake = area.Script(
      "linker.sh", "[ \"$2\" = FILE_ID.DIZ ] && ln '" + shared + "' FILE_ID.DIZ\nexit 0\n");
  std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
  std::string linked = area.AddFixture("none.zip", "LINKED.ZIP");
  chmod(shared.c_str(), 0444);
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(area.Listing(),
            kListingHeader + Prefix("LINKED.ZIP", std::filesystem::file_size(linked)) + kNone);
  struct stat st {};
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_nlink, 1u);  // the second name went
  EXPECT_EQ(ReadFileBytes(shared), "Shared words\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// What the FILE_ID.DIZ run leaves (here a folder FILE_ID.DIZ, which is no description, a
// stale DESC.SDI and a member of another name) is gone before the DESC.SDI run starts: the
// extractor, run where the program runs it, finds nothing there on its second call, and a
// second call that brings nothing leaves the archive without a description rather than with
// the stale one.
TEST(ScratchFilesE2eTest, FirstRunsLeftoversGoBeforeTheSecondRun) {
  Area area;
  std::string fake = area.Script(
      "leaver.sh",
      "case \"$2\" in\n"
      "  FILE_ID.DIZ) mkdir FILE_ID.DIZ; printf 'Stale words\\r\\n' > DESC.SDI\n"
      "    printf 'x' > OTHER.TXT ;;\n"
      "  DESC.SDI)\n"
      "    left=$(ls -A | tr '\\n' ' ')\n"
      "    case \"$1\" in\n"
      "      *CHECKED*) printf 'Left before the second run: [%s]\\r\\n' \"$left\" > DESC.SDI ;;\n"
      "    esac ;;\n"
      "esac\nexit 0\n");
  std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
  std::string checked = area.AddFixture("none.zip", "CHECKED.ZIP");
  std::string empty = area.AddFixture("none.zip", "EMPTY.ZIP");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string listing = area.Listing();
  EXPECT_NE(listing.find(Prefix("CHECKED.ZIP", std::filesystem::file_size(checked)) +
                         "Left before the second run: []\r\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(Prefix("EMPTY.ZIP", std::filesystem::file_size(empty)) + kNone),
            std::string::npos)
      << listing;
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A directory's modification time moves only with the clock's coarse tick, so an extractor as
// fast as a tick changes the current directory without changing its time. The stand-in makes
// that happen every time: it puts the directory's time back after writing its member, and
// after removing it again. Each archive still gets what its own extraction brought, and
// nothing is left.
TEST(ScratchFilesE2eTest, ChangesWithinOneClockTickAreSeen) {
  Area area;
  std::string stamp = area.dir / "stamp";
  std::string fake = area.Script(
      "quick.sh", "touch -r . '" + stamp +
                      "'\n"
                      "case \"$1\" in *FIRST*) [ \"$2\" = FILE_ID.DIZ ] && "
                      "printf 'First words\\r\\n' > FILE_ID.DIZ ;;\n"
                      "  *) [ \"$2\" = DESC.SDI ] && printf 'Second words\\r\\n' > DESC.SDI ;;\n"
                      "esac\ntouch -r '" +
                      stamp + "' .\nexit 0\n");
  std::string program = area.Program("tenvo", "unZIP=" + fake + "\r\n");
  std::string first = area.AddFixture("none.zip", "FIRST.ZIP");
  std::string second = area.AddFixture("none.zip", "SECOND.ZIP");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string listing = area.Listing();
  EXPECT_NE(
      listing.find(Prefix("FIRST.ZIP", std::filesystem::file_size(first)) + "First words\r\n"),
      std::string::npos)
      << listing;
  EXPECT_NE(
      listing.find(Prefix("SECOND.ZIP", std::filesystem::file_size(second)) + "Second words\r\n"),
      std::string::npos)
      << listing;
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// Entries of every kind under the scratch names, in any case, that an extraction leaves in the
// scratch folder: each goes before the next archive, without following a link or leaving the
// folder, nothing outside changes, and the next archive gets its own description. The same
// entries in the sysop's current directory stay exactly as they are.
TEST(ScratchFilesE2eTest, AnyEntryUnderAScratchNameGoes) {
  UnprivilegedRun as;
  struct Case {
    const char* what;
    std::string plant;  // shell commands run in the folder; OUT names the outside folder
  };
  const Case cases[] = {
      {"folder in lower case, holding locked things",
       "mkdir -p file_id.diz/deep/er && echo x > file_id.diz/deep/er/x.txt && "
       "echo x > file_id.diz/locked.txt && chmod 0 file_id.diz/locked.txt && "
       "chmod 0 file_id.diz/deep/er && chmod 0500 file_id.diz/deep"},
      {"folders two hundred deep",
       "d=FILE_ID.DIZ; i=0; while [ $i -lt 200 ]; do d=$d/d; i=$((i+1)); done; "
       "mkdir -p $d && echo x > $d/bottom.txt"},
      {"FIFO", "mkfifo FILE_ID.DIZ"},
      {"socket", "python3 -c \"import socket; socket.socket(socket.AF_UNIX).bind('File_Id.Diz')\""},
      {"links to a folder and to nowhere", "ln -s \"$OUT\" FILE_ID.DIZ && ln -s nowhere desc.sdi"},
      {"hard links to a read-only file",
       "ln \"$OUT/keep.txt\" FILE_ID.DIZ && ln \"$OUT/keep.txt\" Desc.Sdi"},
  };
  // An ARC archive too: arc used to wait for ever on a FIFO of the member's name.
  const std::pair<const char*, const char*> extractors[] = {{"diz.zip", "unZIP=%s\r\n"},
                                                            {"diz.arc", "unARC=%s\r\n"}};
  const std::map<std::string, std::string> real = {
      {"diz.zip", "exec unzip -o -j -C -qq \"$1\" \"$2\""},
      {"diz.arc", "exec nomarch \"$1\" \"$(echo \"$2\"|tr A-Z a-z)\""}};
  for (const auto& [fixture, key] : extractors) {
    for (const Case& c : cases) {
      Area area;
      std::string what = std::string(fixture) + ", " + c.what;
      std::string outside = area.dir.MakeDir("outside");
      std::string keep = area.dir.Write("outside/keep.txt", "Keep me\r\n");
      std::string state = area.dir.MakeDir("state");
      // The first extraction of the run plants the entries instead of extracting; the later
      // ones are the real extractor's.
      std::string wrapper = area.Script(
          "wrap.sh", "OUT='" + outside + "'\nif [ ! -e '" + state + "/done' ]; then : > '" + state +
                         "/done'; " + c.plant + "; exit 0; fi\n" + real.at(fixture) + "\n");
      std::string extension = std::string(fixture).substr(4);
      area.AddFixture(fixture, "FIRST." + Upper(extension));
      area.AddFixture(fixture, "SECOND." + Upper(extension));
      char config[256];
      std::snprintf(config, sizeof config, key, wrapper.c_str());
      std::string program = area.Program("tenvo", std::string(config));
      // The sysop's own files under the same names in the current directory.
      ASSERT_EQ(
          std::system(("cd '" + area.work + "' && OUT='" + outside + "' && " + c.plant).c_str()), 0)
          << what;
      std::vector<std::string> own = SortedNames(area.work);
      ASSERT_TRUE(as.Prepare(area));
      chown(state.c_str(), as.uid, as.gid);
      chmod(keep.c_str(), 0444);
      RunResult r = as.Run(area, program);
      EXPECT_EQ(r.exit_code, 0) << what << "\n" << r.out << r.err;
      std::string listing = area.Listing();
      std::vector<std::string> order = HostOrder(area.files);
      std::string expected = kListingHeader;
      for (const std::string& name : order) {
        std::string path = area.files + "/" + name;
        expected += Prefix(name, std::filesystem::file_size(path)) +
                    (name == order.front() ? kNone : kDizBody);
      }
      EXPECT_EQ(listing, expected) << what;
      EXPECT_EQ(SortedNames(area.tmp), std::vector<std::string>{}) << what;
      std::vector<std::string> own_after = SortedNames(area.work);
      own_after.erase(std::remove(own_after.begin(), own_after.end(), "files.bbs"),
                      own_after.end());
      EXPECT_EQ(own_after, own) << what;
      struct stat st {};
      ASSERT_EQ(stat(keep.c_str(), &st), 0) << what;
      EXPECT_EQ(st.st_mode & 07777, 0444u) << what;
      EXPECT_EQ(ReadFileBytes(keep), "Keep me\r\n") << what;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside),
                              std::filesystem::directory_iterator()),
                1)
          << what;
      // The test's own tree must be removable: the planted folders' modes go back.
      std::system(("chmod -R u+rwx '" + area.work + "' 2>/dev/null").c_str());
    }
  }
}

// Folders that archives themselves bring under the scratch names (7-Zip writes ARJ members with
// their paths) go after their archive; later archives still get their descriptions.
TEST(ScratchFilesE2eTest, FoldersFromArchivesGoWithTheirArchive) {
  Area area;
  std::string dirs_arj = area.AddFixture("dirs.arj", "DIRS.ARJ");
  std::string dirs_rar = area.AddFixture("dirs.rar", "DIRS.RAR");
  std::string diz = area.AddFixture("diz.zip", "DIZ.ZIP");
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string listing = area.Listing();
  EXPECT_NE(listing.find(Prefix("DIRS.ARJ", std::filesystem::file_size(dirs_arj)) + kSdiBody),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(Prefix("DIRS.RAR", std::filesystem::file_size(dirs_rar)) + kNone),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(Prefix("DIZ.ZIP", std::filesystem::file_size(diz)) + kDizBody),
            std::string::npos)
      << listing;
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A folder under a scratch name in the current directory that the runner cannot remove
// (another user's, with something inside) is no concern of the run any more: the scratch
// names are those of the run's own folder, so both archives get their descriptions and the
// folder stays as it is.
TEST(ScratchFilesE2eTest, SysopsEntryUnderAScratchNameIsLeftAlone) {
  UnprivilegedRun as;
  if (!as.as_nobody) GTEST_SKIP() << "needs root to plant another user's folder";
  Area area;
  std::string diz = area.AddFixture("diz.zip", "DIZ.ZIP");
  std::string both = area.AddFixture("both.zip", "BOTH.ZIP");
  std::string program = area.Program("tenvo", ShippedConfig());
  ASSERT_TRUE(as.Prepare(area));
  std::string stuck = area.work + "/FILE_ID.DIZ";
  std::filesystem::create_directory(stuck);  // root's, mode 755
  WriteFileBytes(stuck + "/inner.txt", "x");
  RunResult r = as.Run(area, program);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string listing = area.Listing();
  EXPECT_NE(listing.find(Prefix("DIZ.ZIP", std::filesystem::file_size(diz)) + kDizBody),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(Prefix("BOTH.ZIP", std::filesystem::file_size(both)) + kDizBody),
            std::string::npos)
      << listing;
  EXPECT_EQ(ReadFileBytes(stuck + "/inner.txt"), "x");
  EXPECT_EQ(SortedNames(area.tmp), std::vector<std::string>{});
}

// The folder an extractor runs in, and the one that hands it the archive, are the user's
// alone (mode 0700): no other account on the board can read what an archive brings, nor put
// anything there.
TEST(ScratchFilesE2eTest, RunsFoldersAreTheUsersAlone) {
  Area area;
  std::string log = area.dir / "modes.log";
  std::string fake =
      area.Script("modes.sh", "echo \"$(stat -c %a .) $(stat -c %a \"$(dirname \"$1\")\")\" >> '" +
                                  log + "'\n");
  area.AddFixture("none.zip", "NONE.ZIP");
  RunResult r = area.Run(area.Program("tenvo", "unZIP=" + fake + "\r\n"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(log), "700 700\n700 700\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A scratch name that an extractor leaves taken for good (here by another user's folder that
// holds that user's file, which the run may not remove) costs the later archives their
// descriptions under it: the sysop is told once, not once for each archive.
TEST(ScratchFilesE2eTest, NameThatStaysTakenIsOneWarning) {
  UnprivilegedRun as;
  if (!as.as_nobody) GTEST_SKIP() << "needs root to plant another user's folder";
  Area area;
  std::string drop = area.dir.MakeDir("drop");
  std::string planter =
      area.Script("planter.sh", "[ \"$2\" = FILE_ID.DIZ ] && [ -d '" + drop + "/stuck' ] && mv '" +
                                    drop + "/stuck' FILE_ID.DIZ\nexit 0\n");
  std::string program = area.Program("tenvo", "unZIP=" + planter + "\r\n");
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) area.AddFixture("none.zip", name);
  ASSERT_TRUE(as.Prepare(area));
  chown(drop.c_str(), as.uid, as.gid);
  // Root's folder, which anyone may move, holding root's file, which only root may remove.
  std::string stuck = area.dir.MakeDir("drop/stuck");
  chmod(stuck.c_str(), 01777);
  WriteFileBytes(stuck + "/keep", "root's\n");
  RunResult r = as.Run(area, program);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(std::filesystem::exists(stuck)) << "the extractor did not plant it";
  std::size_t warnings = 0;
  for (std::size_t at = r.err.find("scratch name cannot be cleared"); at != std::string::npos;
       at = r.err.find("scratch name cannot be cleared", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 1u) << r.err;
}

}  // namespace
}  // namespace tenvo::testing
