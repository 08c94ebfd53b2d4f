#include "dos/dos_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/io_error.h"
#include "base/sysop_report.h"
#include "runtime/file_helpers.h"
#include "tests/support/temp_dir.h"

namespace tenvo {
namespace {

using testing::DosForm;
using testing::ReadFileBytes;
using testing::ScopedCwd;
using testing::TempDir;
using testing::TypedForm;

std::set<std::string> Search(const std::string& pattern) {
  std::set<std::string> names;
  FileEntry entry;
  FindFirstEntry(pattern, kAttrArchive, entry);
  while (DosErrorCode() == 0) {
    names.insert(entry.name.ToStd());
    FindNextEntry(entry);
  }
  return names;
}

class DosServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("readme.txt", "r");
    dir_.Write("Mixed.Zip", "m");
    dir_.Write("LONG_NAME.V2.ZIP", "l");
    dir_.Write("noext", "n");
    dir_.Write("with blank.zip", "b");
    dir_.Write(".hidden.zip", "h");
    dir_.MakeDir("sub.zip");
    mkfifo((dir_ / "pipe.zip").c_str(), 0644);
    symlink("readme.txt", (dir_ / "link.txt").c_str());
    symlink("nowhere", (dir_ / "dead.zip").c_str());
    base_ = DosForm(dir_.path()) + "\\";
  }
  TempDir dir_;
  std::string base_;
};

TEST_F(DosServicesTest, SearchFollowsDosWildcardRules) {
  using Names = std::set<std::string>;
  struct Case {
    const char* pattern;
    Names names;
  } cases[] = {
      {"*.*",
       {"README.TXT", "MIXED.ZIP", "LONG_NAME.V2.ZIP", "NOEXT", "WITH BLANK.ZIP", "LINK.TXT"}},
      {"*.ZIP", {"MIXED.ZIP", "LONG_NAME.V2.ZIP", "WITH BLANK.ZIP"}},
      {"*.zip", {"MIXED.ZIP", "LONG_NAME.V2.ZIP", "WITH BLANK.ZIP"}},
      {"*", {"NOEXT"}},
      {"?????.*", {"MIXED.ZIP", "NOEXT", "LINK.TXT"}},  // "?" also matches nothing at the end
      {"R*.T?T", {"README.TXT"}},
      {"README.TX?", {"README.TXT"}},
      {"MIXED.ZIP", {"MIXED.ZIP"}},
      {"*.BBS", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(base_ + c.pattern), c.names) << c.pattern;
}

TEST_F(DosServicesTest, SearchFillsTheEntry) {
  testing::SetLocalMtime(dir_ / "readme.txt", 1975, 6, 1);
  chmod((dir_ / "Mixed.Zip").c_str(), 0444);
  FileEntry entry;
  FindFirstEntry(base_ + "README.TXT", kAttrArchive, entry);
  ASSERT_EQ(DosErrorCode(), 0);
  EXPECT_EQ(entry.size, 1);
  EXPECT_EQ(entry.date, (0 << 9) | (1 << 5) | 1);  // before 1980 reads as 1 January 1980
  EXPECT_EQ(entry.time, 0);
  EXPECT_EQ(entry.name.ToStd(), "README.TXT");
  EXPECT_EQ(entry.host_name.ToStd(), "readme.txt");  // the host's spelling beside the DOS name
  FindFirstEntry(base_ + "MIXED.ZIP", kAttrArchive, entry);
  ASSERT_EQ(DosErrorCode(), 0);
  EXPECT_NE(entry.attributes & kAttrReadOnly, 0);
  EXPECT_EQ(entry.name.ToStd(), "MIXED.ZIP");
  EXPECT_EQ(entry.host_name.ToStd(), "Mixed.Zip");

  FindFirstEntry(base_ + "NOSUCH\\*.*", kAttrArchive, entry);
  EXPECT_NE(DosErrorCode(), 0);
  FindFirstEntry("D:\\*.*", kAttrArchive, entry);
  EXPECT_NE(DosErrorCode(), 0);
}

TEST_F(DosServicesTest, NamesAreFoundWithoutRegardToCase) {
  EXPECT_TRUE(FileExists(base_ + "MIXED.ZIP"));
  EXPECT_TRUE(FileExists(base_ + "mixed.zip"));
  EXPECT_TRUE(FileExists(base_ + "README.TXT"));
  EXPECT_TRUE(IsDirectory(base_ + "SUB.ZIP"));
  EXPECT_FALSE(FileExists(base_ + "SUB.ZIP"));
  EXPECT_FALSE(IsDirectory(base_ + "README.TXT"));
  EXPECT_FALSE(FileExists(base_ + "*.ZIP"));
  EXPECT_FALSE(FileExists(base_ + "MISSING"));
  EXPECT_FALSE(IsDirectory(base_ + "MISSING"));

  // A name that exists in no case is created as given.
  int handle = -1;
  ASSERT_EQ(DosCreate(Str255(base_ + "MyUploadsListing.BBS"), handle), 0);
  DosClose(handle);
  EXPECT_EQ(access((dir_ / "MyUploadsListing.BBS").c_str(), F_OK), 0);
  ASSERT_EQ(DosCreate(Str255(base_ + "files.bbs"), handle), 0);
  DosClose(handle);
  // An exact-case match wins over another spelling.
  dir_.Write("FILES.BBS", "upper");
  ASSERT_EQ(DosOpen(Str255(base_ + "FILES.BBS"), OpenAccess::kRead, handle), 0);
  char buf[8];
  std::size_t got = 0;
  DosRead(handle, buf, sizeof buf, got);
  DosClose(handle);
  EXPECT_EQ(std::string(buf, got), "upper");
}

TEST_F(DosServicesTest, ExaminingOpensForReadingOnly) {
  chmod((dir_ / "readme.txt").c_str(), 0444);
  int handle = -1;
  EXPECT_EQ(DosOpen(Str255(base_ + "README.TXT"), OpenAccess::kRead, handle), 0);
  DosClose(handle);
  // Writing a read-only file is refused for every user, root included.
  EXPECT_EQ(DosOpen(Str255(base_ + "README.TXT"), OpenAccess::kReadWrite, handle), 5);
  EXPECT_EQ(DosCreate(Str255(base_ + "README.TXT"), handle), 5);
  EXPECT_EQ(DosOpen(Str255(base_ + "SUB.ZIP"), OpenAccess::kRead, handle), 5);
  EXPECT_EQ(DosOpen(Str255(base_ + "PIPE.ZIP"), OpenAccess::kRead, handle), 5);  // no hang
  EXPECT_EQ(DosOpen(Str255(base_ + "GONE.TXT"), OpenAccess::kRead, handle), 2);
  EXPECT_EQ(DosOpen(Str255(base_ + "GONE\\X.TXT"), OpenAccess::kRead, handle), 3);
  EXPECT_EQ(DosOpen(Str255("E:\\X.TXT"), OpenAccess::kRead, handle), 3);
}

TEST_F(DosServicesTest, DeleteIfExistsRemovesReadOnlyFiles) {
  chmod((dir_ / "readme.txt").c_str(), 0444);
  DeleteIfExists(base_ + "README.TXT");
  EXPECT_NE(access((dir_ / "readme.txt").c_str(), F_OK), 0);
  DeleteIfExists(base_ + "README.TXT");  // missing: nothing happens
  DeleteIfExists(base_ + "SUB.ZIP");     // a directory is left alone
  EXPECT_EQ(IoResult(), 0);
  EXPECT_TRUE(IsDirectory(base_ + "SUB.ZIP"));
}

TEST_F(DosServicesTest, ScratchNamesNeverFollowLinks) {
  DeclareScratchName("FILE_ID.DIZ");
  TempDir outside;
  std::string secret = outside.Write("secret.txt", "do not touch");
  chmod(secret.c_str(), 0444);
  ScopedCwd cwd(dir_.path());
  symlink(secret.c_str(), "FILE_ID.DIZ");
  EXPECT_FALSE(FileExists("FILE_ID.DIZ"));
  struct stat st;
  EXPECT_NE(lstat("FILE_ID.DIZ", &st), 0);  // the link itself is gone
  EXPECT_EQ(ReadFileBytes(secret), "do not touch");
  EXPECT_EQ(stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // Every case variant is found and every one goes when the name is deleted.
  dir_.Write("file_id.diz", "a");
  dir_.Write("File_Id.Diz", "b");
  EXPECT_TRUE(FileExists("FILE_ID.DIZ"));
  DeleteIfExists("FILE_ID.DIZ");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_NE(access("file_id.diz", F_OK), 0);
  EXPECT_NE(access("File_Id.Diz", F_OK), 0);
}

// Clearing the read-only attribute of a scratch name touches the file only when the name is
// its only one: a second name of a file elsewhere leaves that file's mode alone, counts as
// absent, and removing the name removes just the name.
TEST_F(DosServicesTest, ScratchNameOfAFileElsewhereKeepsItsMode) {
  DeclareScratchName("FILE_ID.DIZ");
  TempDir outside;
  std::string shared = outside.Write("shared.txt", "shared");
  chmod(shared.c_str(), 0444);
  ScopedCwd cwd(dir_.path());
  ASSERT_EQ(link(shared.c_str(), "FILE_ID.DIZ"), 0);
  SetAttributes(Str255("FILE_ID.DIZ"), 0);
  EXPECT_EQ(DosErrorCode(), 0);
  struct stat st;
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_FALSE(FileExists("FILE_ID.DIZ"));
  EXPECT_TRUE(RemoveScratchEntries("FILE_ID.DIZ"));
  EXPECT_NE(access("FILE_ID.DIZ", F_OK), 0);
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(ReadFileBytes(shared), "shared");

  // With one name the file is the program's own, and its attribute is cleared.
  dir_.Write("FILE_ID.DIZ", "own");
  chmod("FILE_ID.DIZ", 0444);
  SetAttributes(Str255("FILE_ID.DIZ"), 0);
  EXPECT_EQ(DosErrorCode(), 0);
  ASSERT_EQ(stat("FILE_ID.DIZ", &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  DeleteIfExists("FILE_ID.DIZ");
  EXPECT_EQ(IoResult(), 0);
}

TEST(DosServicesBasicsTest, UnpackDateTime) {
  DateTimeParts p = UnpackDateTime((static_cast<std::uint32_t>((15 << 9) | (3 << 5) | 14) << 16) |
                                   ((13 << 11) | (45 << 5) | 29));
  EXPECT_EQ(p.year, 1995);
  EXPECT_EQ(p.month, 3);
  EXPECT_EQ(p.day, 14);
  EXPECT_EQ(p.hour, 13);
  EXPECT_EQ(p.minute, 45);
  EXPECT_EQ(p.second, 58);
}

TEST(DosServicesBasicsTest, CurrentDirectoryAndEnvironment) {
  TempDir dir;
  std::string sub = dir.MakeDir("Work");
  ScopedCwd cwd(sub);
  Str255 current;
  ASSERT_TRUE(GetCurrentDirectory(0, current));
  EXPECT_EQ("C:\\" + current.ToStd(), DosForm(sub));
  EXPECT_FALSE(GetCurrentDirectory(4, current));  // D: is no drive here
  EXPECT_EQ(CurrentDrive(), 2);
  setenv("TENVO_TEST_VALUE", "x=1", 1);
  EXPECT_EQ(GetEnvValue("tenvo_test_value"), "x=1");
  unsetenv("TENVO_TEST_VALUE");
  EXPECT_EQ(GetEnvValue("TENVO_TEST_VALUE"), "");
}

TEST(DosServicesBasicsTest, QuotedHostPathCannotChangeTheCommand) {
  // Folders that exist nowhere, named without letters, so that no lookup in the host's root
  // (which under qemu-user lists the emulator's library prefix) decides the spelling.
  EXPECT_EQ(QuotedHostPath("C:\\1\\A'B.ZIP"), "'/1/A'\\''B.ZIP'");
  EXPECT_EQ(QuotedHostPath("C:\\1\\X;TOUCH PWNED.ZIP"), "'/1/X;TOUCH PWNED.ZIP'");

  // A name that extractors would read as a pattern is handed over as the open file itself.
  // The path goes as typed: what is looked at here is the hand-over, not the lookup of
  // upper-case components.
  TempDir dir;
  std::string archive = dir.Write("[b].zip", "PK");
  Str255 passed = QuotedHostPath(Str255(TypedForm(archive)));
  ASSERT_EQ(passed.View().rfind("'/dev/fd/", 0), 0u) << passed.ToStd();
  std::string fd_path = passed.ToStd().substr(1, passed.Length() - 2);
  EXPECT_EQ(ReadFileBytes(fd_path), "PK");
  EXPECT_EQ(QuotedHostPath("C:\\2\\PLAIN.ZIP"), "'/2/PLAIN.ZIP'");
  EXPECT_NE(access(fd_path.c_str(), F_OK), 0);  // let go at the next call
}

// A found file that cannot be opened while it is examined is one warning, however many of
// the identification and the image probes try it; a failed open outside the examining (the
// configuration file, a description) is none: the run reports those otherwise.
TEST(DosServicesBasicsTest, UnreadableUploadIsOneWarning) {
  static std::vector<std::string> lines;
  lines.clear();
  SetSysopWriter([](std::string_view line) { lines.emplace_back(line); });
  TempDir dir;
  Str255 gone(TypedForm(dir / "gone.zip"));
  int handle = -1;
  EXPECT_NE(DosOpen(gone, OpenAccess::kRead, handle), 0);
  EXPECT_TRUE(lines.empty());
  HoldExaminedFiles(true);
  for (int i = 0; i < 6; ++i) EXPECT_NE(DosOpen(gone, OpenAccess::kRead, handle), 0);
  HoldExaminedFiles(false);
  SetSysopWriter(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "tenvo: " + std::filesystem::canonical(dir.path()).string() +
                          "/gone.zip: No such file or directory");
}

}  // namespace
}  // namespace tenvo
