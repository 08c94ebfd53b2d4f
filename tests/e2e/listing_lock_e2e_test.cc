// A listing shared by cron, an upload hook and the board: one run writes it at a time, none
// loses another's entries, and --replace keeps what it replaces.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

std::string DizEntry(const std::string& name) {
  return Prefix(name, std::filesystem::file_size(Fixture("diz.zip"))) + kDizBody;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits until the file exists: the slow extractor has started, so the run is mid-way and
// holds the listing.
bool AwaitFile(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// A copy of the program whose ZIP line is the real unzip, started after a pause and a mark
// that holds the run's process ID (the extractor is started without a shell).
std::string SlowProgram(const Area& area, const std::string& mark, const std::string& pause) {
  std::string slow =
      area.Script("slow.sh", "echo $PPID >'" + mark + ".new'\nmv '" + mark + ".new' '" + mark +
                                 "'\nsleep " + pause + "\nexec unzip -o -j -C -qq \"$@\"\n");
  return area.Program("tenvo", "unZIP=" + slow + "\r\n");
}

std::string BusyLine(const std::string& listing, int seconds) {
  return "tenvo: " + listing + ": listing busy: another run is writing it (waited " +
         std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") + "); left as it was\n";
}

// The nightly --replace is mid-way (its extractor is slow) when the upload hook runs: the
// hook waits, then extends the new listing, so the upload's entry is in the listing that
// stays. Without the lock it went into the old listing, which the rename then threw away.
TEST(ListingLockE2eTest, UploadAddedDuringAReplaceIsInTheFinalListing) {
  Area area;
  area.AddFixture("diz.zip", "ALPHA.ZIP");
  area.AddFixture("diz.zip", "BETA.ZIP");
  WriteFileBytes(area.work + "/files.bbs", kListingHeader + Prefix("GONE.ZIP", 9) + "Old.\r\n");
  std::string mark = area.dir / "started";
  std::string program = SlowProgram(area, mark, "1");
  RunResult nightly;
  std::thread cron([&] {
    nightly = RunTenvo({"--replace", area.files, "files.bbs"},
                       {.cwd = area.work, .env = area.Env(), .program = program});
  });
  ASSERT_TRUE(AwaitFile(mark));
  std::string upload = area.AddFixture("diz.zip", "UPLOAD.ZIP");
  RunResult hook = RunTenvo({"-q", upload, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  cron.join();
  EXPECT_EQ(nightly.exit_code, 0) << nightly.err;
  EXPECT_EQ(hook.exit_code, 0) << hook.err;
  EXPECT_EQ(hook.out, "");
  EXPECT_EQ(hook.err, "");
  EXPECT_EQ(area.Listing(),
            kListingHeader + DizEntry("ALPHA.ZIP") + DizEntry("BETA.ZIP") + DizEntry("UPLOAD.ZIP"));
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// Ten upload hooks at once over a listing that does not exist yet: one makes it with its
// header, and every upload's entry is in it once and whole.
TEST(ListingLockE2eTest, TenHooksAtOnceEachAddTheirEntryWhole) {
  Area area;
  std::vector<std::string> uploads;
  for (int i = 0; i < 10; ++i) {
    uploads.push_back(area.AddFixture("diz.zip", "UP" + std::to_string(i) + ".ZIP"));
  }
  std::vector<RunResult> results(uploads.size());
  std::vector<std::thread> hooks;
  for (std::size_t i = 0; i < uploads.size(); ++i) {
    hooks.emplace_back([&, i] {
      results[i] = RunTenvo({uploads[i], "files.bbs"}, {.cwd = area.work, .env = area.Env()});
    });
  }
  for (std::thread& hook : hooks) hook.join();
  std::string listing = area.Listing();
  ASSERT_TRUE(listing.starts_with(kListingHeader)) << listing;
  std::size_t length = kListingHeader.size();
  for (int i = 0; i < 10; ++i) {
    std::string name = "UP" + std::to_string(i) + ".ZIP";
    EXPECT_EQ(results[i].exit_code, 0) << results[i].err;
    EXPECT_EQ(results[i].err, "") << name;
    EXPECT_EQ(Count(listing, DizEntry(name)), 1u) << name << "\n" << listing;
    length += DizEntry(name).size();
  }
  EXPECT_EQ(Count(listing, "Filename  "), 1u) << listing;
  EXPECT_EQ(listing.size(), length) << listing;
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// Another run holds the listing past the wait: exit code 7, a line naming the busy listing,
// and nothing changed, appending or replacing; --wait 0 gives up at once. Once that run is
// gone, even killed, the listing is free again.
TEST(ListingLockE2eTest, ListingHeldPastTheWaitIsLeftAsItWas) {
  Area area;
  area.AddFixture("diz.zip", "ALPHA.ZIP");
  std::string old = kListingHeader + Prefix("OLD.ZIP", 9) + "Old.\r\n";
  std::string listing = area.work + "/files.bbs";
  WriteFileBytes(listing, old);
  std::string mark = area.dir / "started";
  std::string program = SlowProgram(area, mark, "30");
  RunResult holder;
  std::thread nightly([&] {
    holder = RunTenvo({"--replace", area.files, "files.bbs"},
                      {.cwd = area.work, .env = area.Env(), .program = program});
  });
  ASSERT_TRUE(AwaitFile(mark));
  struct Case {
    std::vector<std::string> options;
    int waited;
  };
  for (const Case& c : {Case{{"--wait", "1"}, 1}, Case{{"--wait", "0", "--replace"}, 0},
                        Case{{"--quiet", "--wait", "0"}, 0}}) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {area.files, "files.bbs"});
    auto start = std::chrono::steady_clock::now();
    RunResult r = RunTenvo(args, {.cwd = area.work, .env = area.Env()});
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_code, 7) << args[0];
    bool quiet = args[0] == "--quiet";
    EXPECT_EQ(r.out, quiet ? "" : Banner() + ErrorReport(7)) << args[0];
    EXPECT_EQ(r.err, BusyLine(listing, c.waited) + "tenvo: " + listing + " was not changed\n" +
                         NoFilesCounts())
        << args[0];
    EXPECT_GE(took, c.waited) << args[0];
    EXPECT_LT(took, c.waited + 2.0) << args[0];
    EXPECT_EQ(ReadFileBytes(listing), old) << args[0];
    EXPECT_EQ(SortedNames(area.work), std::vector<std::string>{"files.bbs"}) << args[0];
  }
  // SIGKILL, which no program can catch: the host lets the lock go with the process.
  kill(std::stoi(ReadFileBytes(mark)), SIGKILL);
  nightly.join();
  EXPECT_EQ(holder.exit_code, 128 + SIGKILL);
  RunResult after =
      RunTenvo({"--wait", "0", area.files, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_EQ(ReadFileBytes(listing), old + DizEntry("ALPHA.ZIP"));
  EXPECT_EQ(SortedNames(area.work), std::vector<std::string>{"files.bbs"});
}

// --replace gives the new listing what the old one had: a 0600 listing of the BBS account
// stays its and private when root rebuilds it, a 0664 group listing keeps its group, and a
// listing that is a link keeps the link, its target rebuilt.
TEST(ListingLockE2eTest, ReplaceKeepsModeOwnerGroupAndLink) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const gid_t bbs_group = 4242;  // any group: root may give a file any
  Area area;
  area.AddFixture("diz.zip", "ALPHA.ZIP");
  std::string fresh = kListingHeader + DizEntry("ALPHA.ZIP");
  std::string lists = area.dir.MakeDir("lists");
  struct Case {
    const char* what;
    mode_t mode;
    uid_t uid;
    gid_t gid;
    bool linked;
  };
  for (const Case& c : {Case{"private", 0600, nobody->pw_uid, nobody->pw_gid, false},
                        Case{"group", 0664, 0, bbs_group, false},
                        Case{"linked", 0640, nobody->pw_uid, bbs_group, true}}) {
    std::string target = lists + "/files.bbs";
    std::string named = c.linked ? area.work + "/files.bbs" : target;
    WriteFileBytes(target, "OLD\r\n");
    chown(target.c_str(), c.uid, c.gid);
    chmod(target.c_str(), c.mode);
    if (c.linked) std::filesystem::create_symlink(target, named);
    RunResult r = RunTenvo({"--replace", area.files, named}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
    EXPECT_EQ(st.st_uid, c.uid) << c.what;
    EXPECT_EQ(st.st_gid, c.gid) << c.what;
    EXPECT_EQ(ReadFileBytes(target), fresh) << c.what;
    if (c.linked) {
      EXPECT_TRUE(std::filesystem::is_symlink(named)) << c.what;
      EXPECT_EQ(std::filesystem::read_symlink(named), target) << c.what;
    }
    EXPECT_EQ(SortedNames(lists), std::vector<std::string>{"files.bbs"}) << c.what;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << c.what;
    std::filesystem::remove(named);
    std::filesystem::remove(target);
  }
}

// A --replace run where there was no listing holds an empty one while it works (the lock
// needs a file); broken, it leaves none, as it found none.
TEST(ListingLockE2eTest, BrokenReplaceWhereThereWasNoListingLeavesNone) {
  Area area;
  area.AddFixture("diz.zip", "ALPHA.ZIP");
  std::string mark = area.dir / "started";
  std::string program = SlowProgram(area, mark, "30");
  RunResult r = RunTenvo({"--replace", area.files, "files.bbs"}, {.cwd = area.work,
                                                                  .env = area.Env(),
                                                                  .program = program,
                                                                  .signal_after_ms = 300,
                                                                  .signal_after_output = true});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_TRUE(std::filesystem::exists(mark));
  EXPECT_EQ(SortedNames(area.work), std::vector<std::string>{});
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// The BBS account may write a listing root owns, but cannot give a new file root's
// ownership: --replace refuses with exit code 7 and a line saying why, and keeps the old one.
TEST(ListingLockE2eTest, ReplaceThatCannotGiveTheOwnerKeepsTheOld) {
  if (geteuid() != 0) GTEST_SKIP() << "a listing of another owner needs root to set it up";
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  Area area;
  std::string zip = area.AddFixture("diz.zip", "ALPHA.ZIP");
  chmod(area.dir.path().c_str(), 0755);
  chmod(area.files.c_str(), 0755);
  chmod(zip.c_str(), 0644);
  chown(area.work.c_str(), nobody->pw_uid, nobody->pw_gid);
  chown(area.tmp.c_str(), nobody->pw_uid, nobody->pw_gid);
  std::string listing = area.work + "/files.bbs";
  WriteFileBytes(listing, "OLD\r\n");
  chmod(listing.c_str(), 0666);
  std::vector<std::string> args = {"--reuid=" + std::to_string(nobody->pw_uid),
                                   "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
  // A copy of the program in the area: the build tree may lie under a folder nobody cannot
  // enter.
  std::string program = area.Program("tenvo", std::nullopt);
  for (const std::string& word : CommandFor(program)) args.push_back(word);
  args.insert(args.end(), {"--replace", area.files, "files.bbs"});
  RunResult r =
      RunTenvo(args, {.cwd = area.work, .env = area.Env(), .program = "/usr/bin/setpriv"});
  EXPECT_EQ(r.exit_code, 7) << r.out << r.err;
  EXPECT_EQ(r.out, Banner() + ErrorReport(7));
  EXPECT_EQ(r.err, "tenvo: " + listing +
                       ": cannot give the new listing this one's owner, group and mode "
                       "(Operation not permitted); left as it was\ntenvo: " +
                       listing + " was not changed\n" + NoFilesCounts());
  EXPECT_EQ(ReadFileBytes(listing), "OLD\r\n");
  struct stat st {};
  ASSERT_EQ(stat(listing.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// The new listing takes no name an upload can hold: uploads named FILES.BBS~1 to
// FILES.BBS~100 beside the listing are listed like other files, and the run succeeds.
TEST(ListingLockE2eTest, UploadsNamedLikeOldTemporaryListingsDoNotMatter) {
  Area area;
  std::string listing = area.files + "/FILES.BBS";
  WriteFileBytes(listing, "OLD\r\n");
  std::vector<std::string> names;
  for (int i = 1; i <= 100; ++i) {
    names.push_back("FILES.BBS~" + std::to_string(i));
    area.Add(names.back(), "upload\r\n");
  }
  std::string expected = kListingHeader;
  for (const std::string& name : HostOrder(area.files)) {
    if (name != "FILES.BBS") expected += Prefix(name, 8) + "No description available.\r\n";
  }
  RunResult r =
      RunTenvo({"-q", "--replace", area.files, listing}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFileBytes(listing), expected);
  names.push_back("FILES.BBS");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(SortedNames(area.files), names);
}

// --quiet and -q drop the console report and nothing else: the listing and standard error are
// those of a run without it. A bad --wait is a usage error that says why.
TEST(ListingLockE2eTest, QuietDropsOnlyTheConsoleReport) {
  Area area;
  area.AddFixture("diz.zip", "ALPHA.ZIP");
  // Two names alike but for letter case: a warning on standard error.
  area.Add("notes.txt", "text\r\n");
  area.Add("NOTES.TXT", "text\r\n");
  RunResult loud = area.Run();
  ASSERT_EQ(loud.exit_code, 0) << loud.err;
  ASSERT_NE(loud.out, "");
  ASSERT_NE(loud.err, "");
  std::string listing = area.Listing();
  for (const char* option : {"--quiet", "-q"}) {
    std::filesystem::remove(area.work + "/files.bbs");
    RunResult quiet =
        RunTenvo({option, area.files, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(quiet.exit_code, 0) << option;
    EXPECT_EQ(quiet.out, "") << option;
    EXPECT_EQ(quiet.err, loud.err) << option;
    EXPECT_EQ(area.Listing(), listing) << option;
  }
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--wait", "soon"}, std::vector<std::string>{"--wait", "86401"}}) {
    std::vector<std::string> args = bad;
    args.insert(args.end(), {area.files, "other.bbs"});
    RunResult r = RunTenvo(args, {.cwd = area.work, .env = area.Env()});
    EXPECT_EQ(r.exit_code, 255) << bad[1];
    EXPECT_EQ(r.err, UsageErrorLines("--wait " + bad[1] +
                                     ": not a whole number of seconds from 0 to 86400"))
        << bad[1];
    EXPECT_FALSE(std::filesystem::exists(area.work + "/other.bbs"));
  }
}

}  // namespace
}  // namespace tenvo::testing
