// The Windows build beside a live board: a listing the board holds open, two runs over one
// listing, and --replace keeping the old listing's attributes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/e2e/win32_e2e_helpers.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

const std::string kNone = "No description available.\r\n";

// A copy of the program whose ZIP line is the stand-in that hangs, stopped at the time limit:
// a run that holds the listing for about that long. The stand-in is copied into the area, so
// that the line stays within the configuration's 80 characters wherever the build tree lies.
std::string SlowProgram(const Area& area, int seconds) {
  std::string stand_in = area.dir.MakeDir("bin") + "\\si.exe";
  std::filesystem::copy_file(BuildPath(TENVO_STAND_IN), stand_in,
                             std::filesystem::copy_options::overwrite_existing);
  return area.Program("tenvo.exe", "unZIP=\"" + DosForm(stand_in) +
                                       "\" hang\r\nTimeLimit=" + std::to_string(seconds) + "\r\n");
}

bool AwaitFile(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    if (std::filesystem::exists(path)) return true;
    Sleep(25);
  }
  return false;
}

// The first line of standard error, its path compared without regard to case, as Windows
// names do.
void ExpectFirstLine(const RunResult& r, const std::string& path, const std::string& reason) {
  std::string line = r.err.substr(0, r.err.find("\r\n"));
  EXPECT_EQ(Upper(line), Upper("tenvo: " + path + ": " + reason)) << r.err;
}

// A board shows the listing to a caller through a plain fopen "rb", which shares no delete
// access: ReplaceFileW waits for it within --wait and then puts the new listing in place;
// past the wait the run ends with exit code 7, saying the listing is in use, and the old one
// stays. The board's handle reads the old listing whole meanwhile.
TEST(ListingLockWindowsE2eTest, ReplaceWaitsForABoardThatHoldsTheListingOpen) {
  Area area;
  area.Add("NOTES.TXT", "plain text");
  std::string listing = area.work + "\\files.bbs";
  const std::string old = kListingHeader + Prefix("OLD.TXT", 3) + kNone;
  WriteFileBytes(listing, old);
  std::string fresh = kListingHeader + Prefix("NOTES.TXT", 10) + kNone;

  // "N": the board's handle is its own, not inherited by the runs this test starts.
  std::FILE* board = std::fopen(listing.c_str(), "rbN");
  ASSERT_NE(board, nullptr);
  RunResult refused = RunTenvo({"--replace", "--wait", "1", area.files, "files.bbs"},
                               {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(refused.exit_code, 7) << refused.err;
  EXPECT_TRUE(refused.out.ends_with(Separator() + ErrorReport(7))) << refused.out;
  ExpectFirstLine(refused, TypedForm(area.work) + "\\files.bbs",
                  "listing in use by another program (waited 1 second); left as it was");
  EXPECT_EQ(ReadFileBytes(listing), old);
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});

  // The board lets go within the wait: the new listing is put in place.
  RunResult replaced;
  std::thread nightly([&] {
    replaced = RunTenvo({"--replace", "--wait", "20", area.files, "files.bbs"},
                        {.cwd = area.work, .env = area.Env()});
  });
  Sleep(1500);
  char shown[512] = {};
  std::size_t got = std::fread(shown, 1, sizeof shown, board);
  std::fclose(board);
  nightly.join();
  EXPECT_EQ(std::string(shown, got), old);
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  EXPECT_EQ(ReadFileBytes(listing), fresh);
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A Hidden and System listing stays Hidden and System under --replace.
TEST(ListingLockWindowsE2eTest, ReplaceKeepsTheListingsAttributes) {
  Area area;
  area.Add("NOTES.TXT", "plain text");
  std::string listing = area.work + "\\files.bbs";
  WriteFileBytes(listing, "OLD\r\n");
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  SetFileAttributesA(listing.c_str(), kept);
  if ((GetFileAttributesA(listing.c_str()) & kept) != kept) {
    GTEST_SKIP() << "this host keeps no Hidden and System attributes on this file system";
  }
  RunResult r =
      RunTenvo({"--replace", area.files, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(listing), kListingHeader + Prefix("NOTES.TXT", 10) + kNone);
  EXPECT_EQ(GetFileAttributesA(listing.c_str()) & kept, kept);
  SetFileAttributesA(listing.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Not shown here: the owner and group (GetSecurityInfo and SetSecurityInfo on the fresh
  // file, refused with exit code 7 where the run may not give them) and the access rules
  // (kept by ReplaceFileW). Wine gives every file the owner of the Linux account that runs
  // it and keeps no other, so no listing of another owner can be made under it.
}

// Ten runs over one listing started together (LockFileEx): one makes it with its header, and
// every file's entry is in it once and whole.
TEST(ListingLockWindowsE2eTest, TenRunsAtOnceEachAddTheirEntryWhole) {
  Area area;
  std::vector<std::string> files;
  for (int i = 0; i < 10; ++i)
    files.push_back(area.Add("NOTE" + std::to_string(i) + ".TXT", "text"));
  std::vector<RunResult> results(files.size());
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < files.size(); ++i) {
    runs.emplace_back([&, i] {
      results[i] = RunTenvo({"-q", files[i], "files.bbs"}, {.cwd = area.work, .env = area.Env()});
    });
  }
  for (std::thread& run : runs) run.join();
  std::string listing = area.Listing();
  ASSERT_TRUE(listing.starts_with(kListingHeader)) << listing;
  std::size_t length = kListingHeader.size();
  for (int i = 0; i < 10; ++i) {
    std::string entry = Prefix("NOTE" + std::to_string(i) + ".TXT", 4) + kNone;
    EXPECT_EQ(results[i].exit_code, 0) << results[i].err;
    EXPECT_EQ(results[i].out, "");
    std::size_t at = listing.find(entry);
    EXPECT_NE(at, std::string::npos) << entry << listing;
    if (at != std::string::npos) {
      EXPECT_EQ(listing.find(entry, at + 1), std::string::npos) << entry;
    }
    length += entry.size();
  }
  EXPECT_EQ(listing.size(), length) << listing;
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A run holds the listing past the other's --wait: exit code 7, the busy line, nothing
// changed.
TEST(ListingLockWindowsE2eTest, ListingHeldPastTheWaitIsLeftAsItWas) {
  Area area;
  area.Add("SLOW.ZIP", kZipBytes);
  std::string listing = area.work + "\\files.bbs";
  const std::string old = kListingHeader + Prefix("OLD.TXT", 3) + kNone;
  WriteFileBytes(listing, old);
  std::string program = SlowProgram(area, 4);
  RunResult holder;
  std::thread nightly([&] {
    holder = RunTenvo({"--replace", area.files, "files.bbs"},
                      {.cwd = area.work, .env = area.Env(), .program = program});
  });
  // The stand-in's grandchild beats in the working folder once the extractor runs.
  ASSERT_TRUE(AwaitFile(area.work + "\\heartbeat.txt"));
  RunResult r =
      RunTenvo({"--wait", "1", area.files, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(r.exit_code, 7) << r.err;
  EXPECT_EQ(r.out, Banner() + ErrorReport(7));
  ExpectFirstLine(r, TypedForm(area.work) + "\\files.bbs",
                  "listing busy: another run is writing it (waited 1 second); left as it was");
  EXPECT_EQ(ReadFileBytes(listing), old);
  nightly.join();
  EXPECT_EQ(holder.exit_code, 0) << holder.err;
  EXPECT_EQ(ReadFileBytes(listing), kListingHeader + Prefix("SLOW.ZIP", kZipBytes.size()) + kNone);
}

}  // namespace
}  // namespace tenvo::testing
