// The whole program, run as a sysop runs it, compared byte for byte: console, listing and
// exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

const std::string kHeader =
    "Filename       Size      Date    Description of File Contents\r\n"
    "============ ========  ========  =============================================\r\n";

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

std::string Pad(std::string s, std::size_t width, bool left = true) {
  if (s.size() >= width) return s;
  return left ? s + std::string(width - s.size(), ' ') : std::string(width - s.size(), ' ') + s;
}

// A file area with plain files of known sizes and dates, and what the program must make of
// it.
class PlainArea {
 public:
  explicit PlainArea(const TempDir& root) : area_(root.MakeDir("area")) {}

  void Add(const std::string& name, std::size_t size, int year, int month, int day) {
    std::string path = area_ + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (size > 0 && ftruncate(fd, static_cast<off_t>(size)) != 0) ADD_FAILURE();
    close(fd);
    SetLocalMtime(path, year, month, day);
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", month % 100, day % 100, year % 100);
    files_.push_back({name, size, date});
  }

  const std::string& path() const { return area_; }
  std::string Dos() const { return DosForm(area_); }

  // Console lines and listing entries of every listed file, in the search's order.
  void Expect(std::string& console, std::string& listing, const std::string& skip = "") const {
    for (const std::string& host : HostOrder(area_)) {
      auto it =
          std::find_if(files_.begin(), files_.end(), [&](const File& f) { return f.name == host; });
      if (it == files_.end() || Upper(host) == skip) continue;
      std::string full = Dos() + "\\" + Upper(host);
      console += "Processing: " + full + "\r\n" + "No description available for: " + full +
                 ".\r\n" + Separator();
      std::string listed = Upper(host);  // a blank in a name is listed as "_"
      std::replace(listed.begin(), listed.end(), ' ', '_');
      listing += Pad(listed, 12) + Pad(std::to_string(it->size), 9, false) + "  " + it->date +
                 "  No description available.\r\n";
    }
  }

 private:
  struct File {
    std::string name;
    std::size_t size;
    std::string date;
  };
  std::string area_;
  std::vector<File> files_;
};

TEST(RunDriverE2eTest, WrongArgumentCountPrintsBannerAndUsage) {
  TempDir dir;
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"x"}, {"a", "b", "c"}}) {
    RunResult r = RunTenvo(args, {.cwd = dir.path()});
    EXPECT_EQ(r.out, Banner() + UsageBlock());
    EXPECT_EQ(r.exit_code, 255);
    // Standard error tells the typing error from a break.
    EXPECT_EQ(r.err, UsageErrorLines("two arguments expected, got " + std::to_string(args.size())));
  }
  EXPECT_TRUE(HostOrder(dir.path()).empty());  // nothing created
}

TEST(RunDriverE2eTest, NoMatchLeavesTheListingUncreated) {
  TempDir dir;
  PlainArea area(dir);
  area.Add("a.txt", 1, 2001, 1, 1);
  for (const std::string& spec : {area.path() + "/*.zip", dir / "missing/*.*", dir / "none"}) {
    RunResult r = RunTenvo({spec, "files.bbs"}, {.cwd = dir.path()});
    EXPECT_EQ(r.out, Banner() + ErrorReport(2)) << spec;
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(access((dir / "files.bbs").c_str(), F_OK), 0);
  }
}

TEST(RunDriverE2eTest, DirectoryArgumentDescribesEveryOrdinaryFile) {
  TempDir dir;
  PlainArea area(dir);
  area.Add("empty.dat", 0, 1999, 12, 31);             // size 0, before 2000
  area.Add("big.iso", 1234567890, 2000, 1, 1);        // 10 digits, in 2000
  area.Add("readme.txt", 42, 2026, 7, 4);             // lower case host name
  area.Add("MiXeD.Zip", 7, 1985, 3, 9);               // mixed case
  area.Add("my file;$(id)&.txt", 3, 2010, 10, 10);    // blanks and shell metacharacters
  mkfifo((area.path() + "/pipe.txt").c_str(), 0644);  // never opened: no hang
  area.Add(".hidden", 1, 2001, 1, 1);
  dir.MakeDir("area/subdir");
  std::string console = Banner(), listing = kHeader;
  area.Expect(console, listing, ".HIDDEN");
  console += "Mission accomplished!\r\n";

  RunResult r = RunTenvo({area.path(), "files.bbs"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, console);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), listing);
  EXPECT_EQ(access((dir / "pwned").c_str(), F_OK), -1);
}

TEST(RunDriverE2eTest, UpperCasePatternFindsLowerAndMixedCaseNames) {
  TempDir dir;
  PlainArea area(dir);
  area.Add("lower.zip", 10, 2002, 2, 2);
  area.Add("Mixed.ZiP", 20, 2003, 3, 3);
  area.Add("other.txt", 30, 2004, 4, 4);
  std::string console = Banner(), listing = kHeader;
  area.Expect(console, listing, "OTHER.TXT");
  console += "Mission accomplished!\r\n";
  std::string dos_pattern = "c:" + area.path() + "/*.ZIP";
  for (char& c : dos_pattern) c = (c == '/') ? '\\' : c;
  for (const std::string& spec : {area.Dos() + "\\*.ZIP", dos_pattern}) {
    unlink((dir / "files.bbs").c_str());
    RunResult r = RunTenvo({spec, "files.bbs"}, {.cwd = dir.path()});
    EXPECT_EQ(r.out, console) << spec;
    EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), listing);
  }
}

TEST(RunDriverE2eTest, ListingInsideTheSearchedDirectoryIsSkipped) {
  TempDir dir;
  PlainArea area(dir);
  area.Add("a.txt", 1, 2001, 5, 6);
  area.Add("b.txt", 2, 2001, 5, 7);
  std::string console = Banner(), entries;
  area.Expect(console, entries);
  console += "Mission accomplished!\r\n";

  // Created by this run, then found by the search.
  RunResult r = RunTenvo({area.path(), "files.bbs"}, {.cwd = area.path()});
  EXPECT_EQ(r.out, console);
  EXPECT_EQ(ReadFileBytes(area.path() + "/files.bbs"), kHeader + entries);
  // Already there, and given in another spelling.
  r = RunTenvo({area.path() + "/*.*", area.path() + "/FILES.BBS"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, console);
  EXPECT_EQ(ReadFileBytes(area.path() + "/files.bbs"), kHeader + entries + entries);

  // Matching only the listing itself: nothing added but a Ctrl-Z near the end removed.
  WriteFileBytes(area.path() + "/files.bbs", "kept\r\n\x1A");
  r = RunTenvo({area.path() + "/files.bbs", area.path() + "/files.bbs"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, Banner() + "Mission accomplished!\r\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(area.path() + "/files.bbs"), "kept\r\n");
}

TEST(RunDriverE2eTest, ExistingListingIsExtendedWithoutHeader) {
  TempDir dir;
  PlainArea area(dir);
  area.Add("new.txt", 5, 1996, 8, 9);
  std::string console = Banner(), entries;
  area.Expect(console, entries);
  console += "Mission accomplished!\r\n";
  struct Case {
    std::string before;
    std::string kept;
  } cases[] = {
      {"OLD.TXT  1  01-01-90  Old entry\r\n\x1A", "OLD.TXT  1  01-01-90  Old entry\r\n"},
      {"early\x1A" + std::string(200, '-') + "\r\n", "early\x1A" + std::string(200, '-') + "\r\n"},
      {"no line end", "no line end"},  // the prefix continues the open line
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / "files.bbs", c.before);
    RunResult r = RunTenvo({area.path(), "files.bbs"}, {.cwd = dir.path()});
    EXPECT_EQ(r.out, console);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), c.kept + entries);
  }
}

TEST(RunDriverE2eTest, ListingThatCannotBeWrittenEndsWithCode7) {
  TempDir dir;
  PlainArea area(dir);
  area.Add("a.txt", 1, 2001, 1, 1);
  std::string ro = dir.Write("ro.bbs", "old\r\n");
  chmod(ro.c_str(), 0444);  // refused for every user, root included
  dir.MakeDir("isdir");
  for (const std::string& listing : {ro, dir / "missing/files.bbs", dir / "isdir"}) {
    RunResult r = RunTenvo({area.path(), listing}, {.cwd = dir.path()});
    EXPECT_EQ(r.out, Banner() + ErrorReport(7)) << listing;
    EXPECT_EQ(r.exit_code, 7);
  }
  EXPECT_EQ(ReadFileBytes(ro), "old\r\n");
}

TEST(RunDriverE2eTest, FullDeviceIsNeverReportedAsSuccess) {
  TempDir dir;
  PlainArea area(dir);
  for (int i = 0; i < 5; ++i) area.Add("file" + std::to_string(i) + ".txt", 1, 2001, 1, 1);
  RunResult r = RunTenvo({area.path(), "/dev/full"}, {.cwd = dir.path()});
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.out.find("Mission accomplished!"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with(ErrorReport(7)));
}

// The current directory is the sysop's: description files there are never the run's scratch
// files, so they are neither removed nor read, and a run from inside the file area lists them.
TEST(RunDriverE2eTest, DescriptionFilesInTheCurrentDirectoryAreLeftAlone) {
  TempDir dir;
  PlainArea area(dir);
  area.Add("plain.txt", 1, 2001, 1, 1);
  std::string work = dir.MakeDir("work");
  std::string tmp = dir.MakeDir("tmp");
  std::string stale = dir.Write("work/FILE_ID.DIZ", "stale\r\n");
  chmod(stale.c_str(), 0444);
  dir.Write("work/desc.sdi", "stale\r\n");
  std::string console = Banner(), entries;
  area.Expect(console, entries);
  console += "Mission accomplished!\r\n";
  RunResult r = RunTenvo({area.path(), dir / "files.bbs"}, {.cwd = work, .env = {{"TMPDIR", tmp}}});
  EXPECT_EQ(r.out, console);
  EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), kHeader + entries);
  EXPECT_EQ(HostOrder(work).size(), 2u);
  EXPECT_EQ(ReadFileBytes(stale), "stale\r\n");
  EXPECT_TRUE(HostOrder(tmp).empty());
}

TEST(RunDriverE2eTest, ClosedConsoleCostsTheListingNothing) {
  TempDir dir;
  PlainArea area(dir);
  for (int i = 0; i < 50; ++i) area.Add("f" + std::to_string(i) + ".txt", 1, 2001, 1, 1);
  std::string console, entries;
  area.Expect(console, entries);
  RunResult r =
      RunTenvo({area.path(), "files.bbs"}, {.cwd = dir.path(), .close_stdout_early = true});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), kHeader + entries);
}

}  // namespace
}  // namespace tenvo::testing
