#include "runtime/path_helpers.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tenvo {
namespace {

using testing::DosForm;
using testing::ScopedCwd;
using testing::TempDir;

TEST(PathHelpersTest, ExpandPathAbsolute) {
  struct Case {
    const char* path;
    const char* full;
  } cases[] = {
      {"c:\\a\\b\\..\\.\\c", "C:\\A\\C"},
      {"c:\\..", "C:\\"},
      {"c:\\a\\..\\..\\b", "C:\\B"},
      {"c:\\dos\\", "C:\\DOS\\"},
      {"C:\\files\\*.zip", "C:\\FILES\\*.ZIP"},
      {"c:\\x\\caf\xE9", "C:\\X\\CAF\xE9"},  // only a to z change
      {"d:\\x", "D:\\X"},
      {"d:x", "D:\\X"},        // invalid drive: no current directory to insert
      {"\\:..\\x", "\\:\\X"},  // found by fuzzing: a "\\" drive is still no separator
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPath(c.path), c.full) << c.path;
}

TEST(PathHelpersTest, ExpandPathRelativeToTheWorkingDirectory) {
  TempDir dir;
  std::string b = dir.MakeDir("a/b");
  ScopedCwd cwd(b);
  std::string base = DosForm(dir.path());
  EXPECT_EQ(ExpandPath("..\\*.zip"), base + "\\A\\*.ZIP");
  EXPECT_EQ(ExpandPath("files.bbs"), base + "\\A\\B\\FILES.BBS");
  EXPECT_EQ(ExpandPath("c:x"), base + "\\A\\B\\X");
  EXPECT_EQ(ExpandPath("\\srv\\x"), "C:\\SRV\\X");
}

TEST(PathHelpersTest, SplitPath) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"C:\\X\\A.B.C", "C:\\X\\", "A", ".B.C"},
      {"C:FILE.TXT", "C:", "FILE", ".TXT"},
      {"C:\\FILES\\LONGERNAME.TEXT", "C:\\FILES\\", "LONGERNA", ".TEX"},
      {"NAME", "", "NAME", ""},
      {"C:\\DIR.X\\NOEXT", "C:\\DIR.X\\", "NOEXT", ""},
      {"C:\\", "C:\\", "", ""},
  };
  for (const Case& c : cases) {
    PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
  // A deep directory is kept whole.
  std::string deep = "C:\\" + std::string(240, 'D') + "\\";
  EXPECT_EQ(SplitPath(Str255(deep + "LONGERNAME.TEXT")).directory, deep);
}

TEST(PathHelpersTest, ResolveFileSpec) {
  TempDir dir;
  dir.MakeDir("Download");
  ScopedCwd cwd(dir.path());
  std::string base = DosForm(dir.path());

  FileSpec spec = ResolveFileSpec("c:\\files\\longername.text");
  // The last component is taken whole: a long name names that one file.
  EXPECT_EQ(spec.full, "C:\\FILES\\LONGERNAME.TEXT");
  EXPECT_EQ(spec.directory, "C:\\FILES\\");
  EXPECT_EQ(spec.spelled, "C:\\files\\longername.text");  // the same path, as typed
  EXPECT_TRUE(spec.fits);

  spec = ResolveFileSpec("files.bbs");
  EXPECT_EQ(spec.full, base + "\\FILES.BBS");
  EXPECT_EQ(spec.directory, base + "\\");

  // A directory, found whatever the case of its host name, becomes its "*.*" pattern.
  spec = ResolveFileSpec("DOWNLOAD");
  EXPECT_EQ(spec.full, base + "\\DOWNLOAD\\*.*");
  EXPECT_EQ(spec.directory, base + "\\DOWNLOAD\\");
  spec = ResolveFileSpec("download\\");
  EXPECT_EQ(spec.full, base + "\\DOWNLOAD\\*.*");
  EXPECT_EQ(spec.spelled, base + "\\download\\*.*");

  spec = ResolveFileSpec("..\\nothing\\*.zip");
  EXPECT_EQ(spec.full.substr(0, 3), "C:\\");
  EXPECT_TRUE(spec.full.ends_with("\\NOTHING\\*.ZIP"));
  EXPECT_FALSE(spec.directory_given);
  EXPECT_TRUE(ResolveFileSpec("DOWNLOAD").directory_given);
}

#ifndef _WIN32
// A name counts the characters it is shown in, not its bytes: 125 characters of two bytes
// each in UTF-8 fit beside a directory of 130 characters, 131 more do not.
TEST(PathHelpersTest, ResolveFileSpecCountsTheNameInCharacters) {
  std::string name;
  for (int i = 0; i < 125; ++i) name += "\xC3\xA9";
  std::string directory = "C:\\" + std::string(126, 'd') + "\\";  // 130 characters
  FileSpec spec = ResolveFileSpec(directory + name);
  EXPECT_TRUE(spec.fits);
  EXPECT_EQ(spec.spelled, directory + name);
  EXPECT_EQ(spec.spelled.size(), 380u);
  EXPECT_FALSE(ResolveFileSpec(directory + name + "x").fits);  // 256 characters
  EXPECT_TRUE(ResolveFileSpec(directory + std::string(125, 'n')).fits);
  EXPECT_FALSE(ResolveFileSpec(directory + std::string(126, 'n')).fits);
}
#endif

}  // namespace
}  // namespace tenvo
