// DescriptionsInFolders=yes end to end, with archives that zip, 7zz and tar make at test time:
// an archive with no description at its top gives its shallowest one in a folder, read in
// process or extracted by its stored path; without the line it gives none, as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

// The shipped lines without DescriptionsInFolders=yes.
std::string ConfigWithoutFolders() {
  std::string config = ShippedConfig();
  constexpr std::string_view kLine = "\r\nDescriptionsInFolders=yes";
  std::size_t at = config.find(std::string(kLine) + "\r\n");
  EXPECT_NE(at, std::string::npos);
  return config.erase(at, kLine.size());  // the line and its line end, the next line's kept
}

struct Made {
  const char* name;
  const char* command;  // run in the source folder, writing $OUT
  const char* text;     // the description it gives with the shipped lines; empty: none
};

const Made kMade[] = {
    {"GAME.ZIP", "zip -qr \"$OUT\" GAME", "In the game folder"},
    // bzip2 members are not read in process: unzip -j writes the member at the top.
    {"BZIP2.ZIP", "zip -qr -Z bzip2 \"$OUT\" GAME", "In the game folder"},
    {"GAME.7Z", "7zz a -bso0 -bsp0 -mhc=off \"$OUT\" GAME", "In the game folder"},
    {"GAME.TGZ", "tar czf \"$OUT\" GAME", "In the game folder"},
    {"DOT.TAR", "tar cf \"$OUT\" ./GAME", "In the game folder"},
    // DESC.SDI one folder down comes before FILE_ID.DIZ two down.
    {"DEEP.ZIP", "zip -qr \"$OUT\" DEEP", "Shallower"},
    {"DEEP.TGZ", "tar czf \"$OUT\" DEEP", "Shallower"},
    // Of two at one depth, the first in the archive's order.
    {"TWO.ZIP", "zip -qr \"$OUT\" GAME/FILE_ID.DIZ OTHER", "In the game folder"},
    {"TOP.ZIP", "zip -qr \"$OUT\" GAME TOP/FILE_ID.DIZ", "In the game folder"},
    {"TOPWINS.ZIP", "cd TOP && zip -qr \"$OUT\" FILE_ID.DIZ ../GAME", "At the top"},
    // A folder of a description's name is none.
    {"NAMED.ZIP", "zip -qr \"$OUT\" NAMED", ""},
    {"NAMED.TGZ", "tar czf \"$OUT\" NAMED", ""},
};

void MakeSource(const std::string& source) {
  for (const char* folder : {"GAME", "DEEP/A/B", "OTHER", "TOP", "NAMED/FILE_ID.DIZ"}) {
    std::filesystem::create_directories(source + "/" + folder);
  }
  WriteFileBytes(source + "/GAME/FILE_ID.DIZ", "In the game folder\r\n");
  WriteFileBytes(source + "/GAME/README.TXT", "Read me\r\n");
  WriteFileBytes(source + "/DEEP/A/B/FILE_ID.DIZ", "Deeper\r\n");
  WriteFileBytes(source + "/DEEP/A/DESC.SDI", "Shallower\r\n");
  WriteFileBytes(source + "/OTHER/FILE_ID.DIZ", "In the other folder\r\n");
  WriteFileBytes(source + "/TOP/FILE_ID.DIZ", "At the top\r\n");
  WriteFileBytes(source + "/NAMED/FILE_ID.DIZ/README.TXT", "Read me\r\n");
}

TEST(FolderDescriptionsE2eTest, TheShallowestInAFolderWithTheLineNoneWithout) {
  TempDir source_dir;
  std::string source = source_dir.MakeDir("src");
  MakeSource(source);
  for (const Made& made : kMade) {
    Area area;
    std::string path = area.files + "/" + made.name;
    ASSERT_NO_FATAL_FAILURE(MakeInSource(source, path, made.command));
    SetLocalMtime(path, 1995, 3, 14);
    std::string prefix = kListingHeader + Prefix(made.name, std::filesystem::file_size(path));
    std::string kind = std::string(made.name).substr(std::string(made.name).find('.') + 1);
    kind = kind == "TGZ" ? "TAR" : kind;
    bool described = *made.text != '\0';
    for (bool with : {true, false}) {
      std::filesystem::remove(area.work + "/files.bbs");
      RunResult r =
          area.Run(area.Program("tenvo", with ? ShippedConfig() : ConfigWithoutFolders()));
      // TOPWINS.ZIP has its description at the top, which counts either way.
      bool top = std::string(made.name) == "TOPWINS.ZIP";
      bool gives = described && (with || top);
      EXPECT_EQ(r.out, OneFileConsole(ProcessingLine(path) + KindLine(kind) +
                                      (gives ? kAdding : NoDescriptionLine(path))))
          << made.name << " " << with << "\n"
          << r.err;
      EXPECT_EQ(area.Listing(), prefix + (gives ? std::string(made.text) + "\r\n"
                                                : std::string("No description available.\r\n")))
          << made.name << " " << with;
      EXPECT_EQ(r.err, "") << made.name;
      EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << made.name;
    }
  }
}

// A stored path that could lead out of the scratch folder is never asked for.
TEST(FolderDescriptionsE2eTest, PathsOutOfTheFolderAreNeverAskedFor) {
  Area area;
  std::string log = area.dir / "runs.log";
  std::string fake = area.Script("fake.sh", "echo \"$2\" >> '" + log + "'\n");
  std::string make =
      "python3 -c \"import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "  for name in ['../FILE_ID.DIZ', '/abs/FILE_ID.DIZ', 'a/../FILE_ID.DIZ', 'C:/FILE_ID.DIZ',"
      " 'a//FILE_ID.DIZ', 'GAME/./FILE_ID.DIZ']:\n"
      "    z.writestr(name, 'x', zipfile.ZIP_BZIP2)\n"
      "\" '" +
      area.files + "/ESCAPE.ZIP'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  RunResult r = area.Run(area.Program(
      "tenvo", "InProcess=yes\r\nDescriptionsInFolders=yes\r\nunZIP=" + fake + "\r\n"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(log)) << ReadFileBytes(log);
  EXPECT_NE(area.Listing().find("No description available."), std::string::npos);
}

}  // namespace
}  // namespace tenvo::testing
