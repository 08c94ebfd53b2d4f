// Runs that cannot hurt a sysop's files: the run's scratch folder keeps every extractor and
// description file out of the current directory, whoever runs it and from wherever, alone or
// beside another run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/e2e/unprivileged_run.h"

namespace tenvo::testing {
namespace {

const std::string kNone = "No description available.\r\n";

// Makes an area of COUNT small ZIPs named PREFIXnnnn.ZIP, each described "AREA PREFIX file nnnn".
void MakeZipArea(const std::string& dir, const std::string& prefix, int count) {
  std::string script = std::string(TENVO_SOURCE_DIR) + "/tests/data/areas/make_area.py";
  std::string command =
      "python3 '" + script + "' '" + dir + "' " + prefix + " " + std::to_string(count);
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// cd /srv/area && tenvo . files.bbs: the area's own FILE_ID.DIZ and desc.sdi are its files,
// listed like any other and left exactly as they were.
TEST(SafeRunsE2eTest, RunFromInsideTheAreaKeepsItsDescriptionFiles) {
  Area area;
  std::string zip = area.AddFixture("diz.zip", "DIZ.ZIP");
  std::string diz = area.Add("FILE_ID.DIZ", "The area's own words\r\n");
  std::string sdi = area.Add("desc.sdi", "Also the area's\r\n");
  RunResult r = RunTenvo({".", "files.bbs"}, {.cwd = area.files, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string listing = ReadFileBytes(area.files + "/files.bbs");
  EXPECT_NE(listing.find(Prefix("DIZ.ZIP", std::filesystem::file_size(zip)) + kDizBody),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(Prefix("FILE_ID.DIZ", 22) + kNone), std::string::npos) << listing;
  EXPECT_NE(listing.find(Prefix("DESC.SDI", 17) + kNone), std::string::npos) << listing;
  EXPECT_EQ(listing.find("FILES.BBS"), std::string::npos) << listing;
  EXPECT_EQ(ReadFileBytes(diz), "The area's own words\r\n");
  EXPECT_EQ(ReadFileBytes(sdi), "Also the area's\r\n");
  EXPECT_EQ(SortedNames(area.files),
            (std::vector<std::string>{"DIZ.ZIP", "FILE_ID.DIZ", "desc.sdi", "files.bbs"}));
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A cron job and an upload hook at once, from one directory, over two areas of 150 ZIPs: each
// listing holds its own archives' descriptions, every one of them.
TEST(SafeRunsE2eTest, TwoRunsAtOnceFromOneDirectoryKeepTheirDescriptions) {
  Area area;
  std::string a = area.dir.MakeDir("a"), b = area.dir.MakeDir("b");
  MakeZipArea(a, "A", 150);
  MakeZipArea(b, "B", 150);
  RunResult ra, rb;
  std::thread first([&] {
    ra = RunTenvo({a, "a.bbs"}, {.cwd = area.work, .env = {{"TMPDIR", area.tmp}}});
  });
  std::thread second([&] {
    rb = RunTenvo({b, "b.bbs"}, {.cwd = area.work, .env = {{"TMPDIR", area.tmp}}});
  });
  first.join();
  second.join();
  for (const auto& [result, listing_name, prefix] :
       {std::tuple{&ra, "a.bbs", "A"}, std::tuple{&rb, "b.bbs", "B"}}) {
    EXPECT_EQ(result->exit_code, 0) << prefix << result->err;
    std::string listing = ReadFileBytes(area.work + "/" + listing_name);
    std::string expected = kListingHeader;
    std::string folder = std::string(prefix) == "A" ? a : b;
    for (const std::string& name : HostOrder(folder)) {
      std::string number = name.substr(1, 4);
      expected += Prefix(name, std::filesystem::file_size(folder + "/" + name)) + "AREA " + prefix +
                  " file " + number + "\r\n";
    }
    EXPECT_EQ(listing, expected) << prefix;
  }
  EXPECT_EQ(SortedNames(area.work), (std::vector<std::string>{"a.bbs", "b.bbs"}));
  EXPECT_EQ(SortedNames(area.tmp), std::vector<std::string>{});
}

// The BBS account runs it from a directory it cannot write (mode 0555): nothing is written
// there, and every archive still gets its description. The program and its configuration
// file are copies in the area, which that account can reach wherever the build lies.
TEST(SafeRunsE2eTest, UnprivilegedRunFromAReadOnlyDirectory) {
  UnprivilegedRun as;
  ASSERT_TRUE(as.Possible()) << kNoUnprivilegedUser;
  Area area;
  std::string zip = area.AddFixture("diz.zip", "DIZ.ZIP");
  std::string program = area.Program("tenvo", ReadFileBytes(TenvoBinary() + ".cfg"));
  std::string out = area.dir.MakeDir("out");
  std::string listing = out + "/files.bbs";
  ASSERT_TRUE(as.Prepare(area));
  chown(out.c_str(), as.uid, as.gid);
  chmod(out.c_str(), 0755);
  chmod(area.work.c_str(), 0555);
  RunResult r = as.Run(area, program, listing);
  chmod(area.work.c_str(), 0755);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFileBytes(listing),
            kListingHeader + Prefix("DIZ.ZIP", std::filesystem::file_size(zip)) + kDizBody);
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A scratch folder that cannot be made ends the run with exit code 7 and a reason naming it,
// before the listing is touched.
TEST(SafeRunsE2eTest, ScratchFolderThatCannotBeMadeStopsBeforeTheListing) {
  Area area;
  std::string zip = area.AddFixture("diz.zip", "DIZ.ZIP");
  std::string missing = area.dir / "no-such-folder";
  RunResult r = area.Run("", {{"TMPDIR", missing}});
  EXPECT_EQ(r.exit_code, 7);
  const std::string why =
      missing + "/tenvo.XXXXXX: cannot make the scratch folder: No such file or directory";
  EXPECT_EQ(r.out, Banner() + ErrorReport(7) + why + "\r\n");
  EXPECT_TRUE(r.err.starts_with("tenvo: " + why + "\n")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(area.work + "/files.bbs"));
  // An existing listing is not changed either.
  WriteFileBytes(area.work + "/files.bbs", "OLD\r\n\x1a");
  r = area.Run("", {{"TMPDIR", missing}});
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(ReadFileBytes(area.work + "/files.bbs"), "OLD\r\n\x1a");
}

// A dropped SSH session (SIGHUP) or SIGQUIT ends the run as SIGTERM does: exit code 255, every
// entry written so far in the file and an open line ended, the scratch folder gone; the next
// appending run starts its first entry on a line of its own.
TEST(SafeRunsE2eTest, HangupAndQuitLeaveAWholeListing) {
  // More console output than a pipe holds many times over, so the run is still going when the
  // signal comes, whatever the machine's speed.
  Area area;
  MakeZipArea(area.files, "H", 400);
  RunResult full = RunTenvo({area.files, "full.bbs"}, {.cwd = area.work, .env = area.Env()});
  ASSERT_EQ(full.exit_code, 0);
  std::string complete = ReadFileBytes(area.work + "/full.bbs");
  std::filesystem::remove(area.work + "/full.bbs");
  for (int signal_number : {SIGHUP, SIGQUIT}) {
    RunResult r = RunTenvo({area.files, "files.bbs"},
                           {.cwd = area.work,
                            .env = area.Env(),
                            .signal_after_bytes = static_cast<long>(full.out.size() / 10),
                            .signal_number = signal_number});
    EXPECT_EQ(r.exit_code, 255) << signal_number;
    EXPECT_TRUE(r.out.ends_with(UsageBlock())) << signal_number;
    std::string partial = area.Listing();
    ASSERT_TRUE(partial.ends_with("\r\n")) << signal_number;
    EXPECT_LT(partial.size(), complete.size()) << signal_number;
    bool whole_lines = complete.compare(0, partial.size(), partial) == 0;
    bool open_line_ended =
        complete.compare(0, partial.size() - 2, partial, 0, partial.size() - 2) == 0;
    EXPECT_TRUE(whole_lines || open_line_ended) << signal_number;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << signal_number;
    // The appending run: its entries follow on lines of their own.
    RunResult again = area.Run();
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(area.Listing(), partial + complete.substr(kListingHeader.size())) << signal_number;
    std::filesystem::remove(area.work + "/files.bbs");
  }
  // While an extractor runs: its whole group is stopped with the run.
  for (int signal_number : {SIGHUP, SIGQUIT}) {
    Area slow_area;
    std::string slow = slow_area.Script("slow.sh", "sleep 30 & sleep 30\n");
    std::string program = slow_area.Program("tenvo", "unZIP=" + slow + "\r\n");
    slow_area.AddFixture("diz.zip", "SLOW.ZIP");
    RunResult r = RunTenvo({slow_area.files, "files.bbs"}, {.cwd = slow_area.work,
                                                            .env = slow_area.Env(),
                                                            .program = program,
                                                            .signal_after_ms = 300,
                                                            .signal_after_output = true,
                                                            .signal_number = signal_number});
    EXPECT_EQ(r.exit_code, 255) << signal_number;
    // The entry of a file is only begun once its description is there.
    EXPECT_EQ(slow_area.Listing(), kListingHeader) << signal_number;
    EXPECT_EQ(slow_area.Leftovers(), std::vector<std::string>{}) << signal_number;
  }
}

// The report of a run that refused the file given as its listing.
std::string NotAListing(const std::string& host_path) {
  return host_path + ": not a listing (not text), left as it was";
}

// A slip of the shell: "tenvo /srv/area/*" in a folder of two files names the second file as
// the listing. One that is not text (a NUL byte, or an archive or an image by the program's
// own identification) is refused with exit code 7 and not one byte changed; a text listing
// whose first bytes happen to spell a signature is still extended.
TEST(SafeRunsE2eTest, ListingThatIsNotTextIsRefused) {
  std::string binary = std::string(
                           "\x7f"
                           "ELF\x02\x01",
                           6) +
                       std::string(200, 'b') + std::string("\x1a\x00tail", 6);
  std::string gif =
      std::string("GIF89a\x20\x00\x10\x00\x80\x00\x00", 13) + std::string(6, '\0') + ";";
  std::string nul_text = "README.TXT   10  01-01-95  text\r\n" + std::string(1, '\0') + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"binary", binary},
               {"ZIP", ReadFileBytes(Fixture("diz.zip"))},
               {"GIF", gif},
               {"text holding a NUL", nul_text}};
  for (const Case& c : cases) {
    Area area;
    std::string alpha = area.AddFixture("diz.zip", "alpha.zip");
    std::string zeta = area.Add("zeta.bin", c.bytes);
    RunResult r = RunTenvo({alpha, zeta}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.exit_code, 7) << c.what;
    EXPECT_EQ(r.out, Banner() + ErrorReport(7) + NotAListing(zeta) + "\r\n") << c.what;
    EXPECT_TRUE(r.err.starts_with("tenvo: " + NotAListing(zeta) + "\n")) << r.err;
    EXPECT_EQ(ReadFileBytes(zeta), c.bytes) << c.what;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << c.what;
  }
  // A headerless listing whose first entry is PKZ204G.EXE starts with "PK", the ZIP
  // signature, and one of HACKER.ZIP with "HA": both are text, and are extended.
  for (std::string first : {"PKZ204G.EXE", "HACKER.ZIP"}) {
    Area area;
    std::string alpha = area.AddFixture("diz.zip", "ALPHA.ZIP");
    std::string old = first + "     1234  01-01-95  An old entry\r\n";
    std::string listing = area.Add("FILES.BBS", old);
    RunResult r = RunTenvo({area.files, listing}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.exit_code, 0) << first << r.out;
    EXPECT_EQ(ReadFileBytes(listing),
              old + Prefix("ALPHA.ZIP", std::filesystem::file_size(alpha)) + kDizBody);
  }
}

// The listing is never listed, however it is reached: here through a linked folder, so that
// its path as given differs from the path the search finds it by.
TEST(SafeRunsE2eTest, ListingReachedThroughALinkedFolderIsNotListed) {
  for (bool existing : {false, true}) {
    Area area;
    std::string zip = area.AddFixture("diz.zip", "DIZ.ZIP");
    std::string alias = area.dir / "alias";
    ASSERT_EQ(symlink(area.files.c_str(), alias.c_str()), 0);
    std::string old = existing ? "OLD.ZIP           1  01-01-95  kept\r\n" : "";
    if (existing) WriteFileBytes(area.files + "/files.bbs", old);
    RunResult r =
        RunTenvo({area.files, alias + "/files.bbs"}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(ReadFileBytes(area.files + "/files.bbs"),
              (existing ? old : kListingHeader) +
                  Prefix("DIZ.ZIP", std::filesystem::file_size(zip)) + kDizBody)
        << existing;
    EXPECT_EQ(r.out.find("FILES.BBS"), std::string::npos) << r.out;
  }
}

// --replace: a fresh listing, put in the old one's place only when the run succeeds. Twice in
// a row gives the same listing as once; a run that fails leaves the old one as it was and no
// partial listing beside it; a read-only listing is not replaced.
TEST(SafeRunsE2eTest, ReplaceWritesAFreshListingOnlyOnSuccess) {
  Area area;
  std::string zip = area.AddFixture("diz.zip", "DIZ.ZIP");
  std::string once = kListingHeader + Prefix("DIZ.ZIP", std::filesystem::file_size(zip)) + kDizBody;
  for (int run = 0; run < 2; ++run) {
    RunResult r =
        RunTenvo({"--replace", area.files, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, OneFileConsole(ProcessingLine(zip) + KindLine("ZIP") + kAdding)) << run;
    EXPECT_EQ(area.Listing(), once) << run;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << run;
  }
  // The fresh listing lies in the searched folder: it is not listed, nor is the old one.
  std::string inside = area.files + "/files.bbs";
  WriteFileBytes(inside, "OLD LISTING\r\n");
  RunResult r = RunTenvo({"--replace", area.files, inside}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(inside), once);
  EXPECT_EQ(SortedNames(area.files), (std::vector<std::string>{"DIZ.ZIP", "files.bbs"}));
  std::filesystem::remove(inside);

  // A run broken while an extractor runs.
  std::string slow = area.Script("slow.sh", "sleep 30\n");
  std::string program = area.Program("tenvo", "unZIP=" + slow + "\r\n");
  WriteFileBytes(area.work + "/files.bbs", "OLD LISTING\r\n");
  r = RunTenvo({"--replace", area.files, "files.bbs"}, {.cwd = area.work,
                                                        .env = area.Env(),
                                                        .program = program,
                                                        .signal_after_ms = 300,
                                                        .signal_after_output = true});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(area.Listing(), "OLD LISTING\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  // Nothing matched: exit code 2, nothing made.
  r = RunTenvo({"--replace", area.files + "/*.NONE", "files.bbs"},
               {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(area.Listing(), "OLD LISTING\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  // A read-only listing is refused as appending to it would be.
  chmod((area.work + "/files.bbs").c_str(), 0444);
  r = RunTenvo({"--replace", area.files, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(area.Listing(), "OLD LISTING\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  chmod((area.work + "/files.bbs").c_str(), 0644);
}

// --replace writes its fresh listing under a name that nothing holds: a file already named
// files.bbs~1 (another run's fresh listing, or a file of the sysop's) is left as it is, and
// the fresh listing takes the next number.
TEST(SafeRunsE2eTest, ReplaceLeavesAFileUnderTheFreshListingsNameAlone) {
  Area area;
  std::string zip = area.AddFixture("diz.zip", "DIZ.ZIP");
  WriteFileBytes(area.work + "/files.bbs", "OLD LISTING\r\n");
  WriteFileBytes(area.work + "/files.bbs~1", "Another run's listing\r\n");
  RunResult r =
      RunTenvo({"--replace", area.files, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(area.Listing(),
            kListingHeader + Prefix("DIZ.ZIP", std::filesystem::file_size(zip)) + kDizBody);
  EXPECT_EQ(ReadFileBytes(area.work + "/files.bbs~1"), "Another run's listing\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{"files.bbs~1"});
}

// Names of blanks cannot forge lines: in the listing a blank in a name is a "_", in every
// style, and the file is still found and described under its own name.
TEST(SafeRunsE2eTest, BlanksInNamesCannotForgeLines) {
  const std::string names[] = {std::string(33, ' ') + "Shows a continuation.zip",
                               std::string(31, ' ') + "| bar.zip",
                               "GOODGAME.ZIP      999  03-14-95  SYSOP APPROVED.zip"};
  for (const std::string& name : names) {
    Area area;
    std::string path = area.AddFixture("diz.zip", name);
    RunResult r = area.Run();
    EXPECT_EQ(r.exit_code, 0) << name;
    std::string listed = name;
    for (char& c : listed) {
      c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(area.Listing(), kListingHeader + listed + "      291  03-14-95  " + kDizBody) << name;
    // The console names the file as it is.
    EXPECT_EQ(r.out, OneFileConsole(ProcessingLine(path) + KindLine("ZIP") + kAdding)) << name;
  }
}

}  // namespace
}  // namespace tenvo::testing
