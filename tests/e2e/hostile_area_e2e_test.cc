// File areas as they really are: full disks, folders that disappear, huge sparse files, odd
// links and names that are not text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

const std::string kHeader =
    "Filename       Size      Date    Description of File Contents\r\n"
    "============ ========  ========  =============================================\r\n";

std::string PlainReport(const std::string& full) {
  return "Processing: " + full + "\r\nNo description available for: " + full + ".\r\n" +
         Separator();
}

void MakeFiles(const std::string& dir, int count) {
  for (int i = 0; i < count; ++i) WriteFileBytes(dir + "/f" + std::to_string(i) + ".txt", "x");
}

TEST(HostileAreaE2eTest, FullFileSystemEndsWithCode7) {
  TempDir dir;
  std::string area = dir.MakeDir("area");
  MakeFiles(area, 400);
  std::string small = dir.MakeDir("small");
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here (needs root); /dev/full is tested "
                    "instead";
  }
  RunResult r = RunTenvo({area, small + "/files.bbs"}, {.cwd = dir.path()});
  std::string listing = ReadFileBytes(small + "/files.bbs");
  umount(small.c_str());
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_TRUE(r.out.ends_with(ErrorReport(7)));
  EXPECT_EQ(r.out.find("Mission accomplished!"), std::string::npos);
  EXPECT_EQ(listing.rfind(kHeader, 0), 0u);  // what fitted is the start of the listing
  EXPECT_GT(listing.size(), 4000u);
}

TEST(HostileAreaE2eTest, ListingWhoseFolderIsRemovedMidRunIsNoSuccess) {
  TempDir dir;
  std::string area = dir.MakeDir("area");
  MakeFiles(area, 20000);
  std::string out_dir = dir.MakeDir("out");
  // The folder goes once the listing in it has its first bytes on disk: the run has opened
  // it and written to it, and thousands of files are still to come.
  std::atomic<bool> removed_mid_run{false};
  std::thread remover([&] {
    std::string listing = out_dir + "/files.bbs";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::filesystem::file_size(listing, ec) > 0 && !ec) {
        std::filesystem::remove_all(out_dir);
        removed_mid_run = true;
        return;
      }
      std::this_thread::yield();
    }
  });
  RunResult r = RunTenvo({area, out_dir + "/files.bbs"}, {.cwd = dir.path()});
  remover.join();
  ASSERT_TRUE(removed_mid_run) << "the listing never got its first bytes";
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_TRUE(r.out.ends_with(ErrorReport(7)));
  EXPECT_EQ(r.out.find("Mission accomplished!"), std::string::npos);
}

TEST(HostileAreaE2eTest, ConsoleIntoHeadEndsCleanly) {
  // `tenvo ... | head -1`: the reader leaves after one line, the run goes on to the end.
  TempDir dir;
  std::string area = dir.MakeDir("area");
  MakeFiles(area, 2000);
  std::string command = ShellCommandFor(TenvoBinary()) + " '" + area +
                        "' files.bbs | head -1; echo \"${PIPESTATUS[0]}\" > status";
  RunResult r = RunTenvo({"-c", command}, {.cwd = dir.path(), .program = "/bin/bash"});
  EXPECT_EQ(r.out,
            "Tenvo v1.00 - Free DOS utility: Create a descriptive list of specified "
            "files.\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "status"), "0\n");
  std::string listing = ReadFileBytes(dir / "files.bbs");
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2 + 2000);
  EXPECT_TRUE(listing.ends_with("No description available.\r\n"));
}

TEST(HostileAreaE2eTest, OddEntriesAndNames) {
  TempDir dir;
  std::string area = dir.MakeDir("area");
  // A sparse file of 4 GiB is listed with its true size.
  int fd = open((area + "/huge.img").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(ftruncate(fd, off_t{4} << 30), 0);
  close(fd);
  symlink("loop1", (area + "/loop2").c_str());
  symlink("loop2", (area + "/loop1").c_str());
  symlink("nowhere", (area + "/dangling.zip").c_str());
  std::string odd = "new\nline\x01\x7F\xFF\xC3(.txt";  // newline, control bytes, bad UTF-8
  WriteFileBytes(area + "/" + odd, "abc");
  // Shown with its control bytes as "_", in the listing and on the console alike.
  std::string odd_upper = "NEW_LINE__\xFF\xC3(.TXT";
  for (const std::string& name : {std::string("huge.img"), odd}) {
    SetLocalMtime(area + "/" + name, 2024, 2, 29);
  }

  RunResult r = RunTenvo({area, "files.bbs"}, {.cwd = dir.path()});
  EXPECT_EQ(r.exit_code, 0);
  std::string listing = ReadFileBytes(dir / "files.bbs");
  EXPECT_NE(listing.find("HUGE.IMG    4294967296  02-29-24  No description available.\r\n"),
            std::string::npos);
  EXPECT_NE(listing.find(odd_upper + "        3  02-29-24  No description available.\r\n"),
            std::string::npos);
  EXPECT_EQ(listing.find("LOOP"), std::string::npos);
  EXPECT_EQ(listing.find("DANGLING"), std::string::npos);
  std::string base = DosForm(area);
  EXPECT_NE(r.out.find(PlainReport(base + "\\" + odd_upper)), std::string::npos);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2 + 2);  // header, 2 entries
}

}  // namespace
}  // namespace tenvo::testing
