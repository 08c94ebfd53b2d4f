// DescriptionFiles= end to end: FILE_ID.ANS in the order the configuration sets, turned into the
// listing's plain text, in archives that zip, 7zz and tar make at test time; without the line
// an archive holding only FILE_ID.ANS gives no description, as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

std::string ConfigWithout(const std::string& line) {
  std::string config = ShippedConfig();
  std::size_t at = config.find("\r\n" + line + "\r\n");
  EXPECT_NE(at, std::string::npos) << line;
  return config.erase(at, line.size() + 2);
}

// ANSI art as an art group writes it: colours, a cursor move, a Ctrl-Z and a SAUCE record.
std::string AnsiArt() {
  std::string sauce = "SAUCE00" + std::string("Cool Art") + std::string(128 - 15, ' ');
  sauce[104] = 0;
  return "\x1B[0;1;36m\xDB\xDB Cool Art\x1B[5C2027\x1B[0m\r\n\x1B[33mby Someone\x1B[0m\r\n\x1A" +
         sauce;
}
const std::string kAnsiText = "\xDB\xDB Cool Art     2027\r\n" + kIndent + "by Someone\r\n";
const std::string kDizText = "The DIZ\r\n";

struct Made {
  const char* name;
  const char* command;  // run in the source folder, writing $OUT
  const char* kind;
  std::string shipped;  // the entry's text with the shipped lines
};

TEST(DescriptionFilesE2eTest, FileIdAnsAsPlainTextWithTheLineNoneWithout) {
  TempDir source_dir;
  std::string source = source_dir.MakeDir("src");
  std::filesystem::create_directories(source + "/ART");
  std::filesystem::create_directories(source + "/BOTH");
  WriteFileBytes(source + "/ART/FILE_ID.ANS", AnsiArt());
  WriteFileBytes(source + "/BOTH/FILE_ID.ANS", AnsiArt());
  WriteFileBytes(source + "/BOTH/FILE_ID.DIZ", kDizText);
  const Made made_list[] = {
      {"ART.ZIP", "cd ART && zip -q \"$OUT\" FILE_ID.ANS", "ZIP", kAnsiText},
      {"BZIP2.ZIP", "cd ART && zip -q -Z bzip2 \"$OUT\" FILE_ID.ANS", "ZIP", kAnsiText},
      {"ART.7Z", "cd ART && 7zz a -bso0 -bsp0 \"$OUT\" FILE_ID.ANS", "7Z", kAnsiText},
      {"ART.TXZ", "cd ART && tar cJf \"$OUT\" FILE_ID.ANS", "TAR", kAnsiText},
      {"BOTH.ZIP", "cd BOTH && zip -q \"$OUT\" FILE_ID.ANS FILE_ID.DIZ", "ZIP", kDizText},
  };
  for (const Made& made : made_list) {
    Area area;
    std::string path = area.files + "/" + made.name;
    ASSERT_NO_FATAL_FAILURE(MakeInSource(source, path, made.command));
    SetLocalMtime(path, 1995, 3, 14);
    std::string prefix = kListingHeader + Prefix(made.name, std::filesystem::file_size(path));
    for (bool with : {true, false}) {
      std::filesystem::remove(area.work + "/files.bbs");
      RunResult r = area.Run(area.Program(
          "tenvo", with ? ShippedConfig()
                        : ConfigWithout("DescriptionFiles=FILE_ID.DIZ DESC.SDI FILE_ID.ANS")));
      bool gives = with || made.shipped == kDizText;
      EXPECT_EQ(r.out, OneFileConsole(ProcessingLine(path) + KindLine(made.kind) +
                                      (gives ? kAdding : NoDescriptionLine(path))))
          << made.name << " " << with << "\n"
          << r.err;
      EXPECT_EQ(area.Listing(),
                prefix + (gives ? made.shipped : std::string("No description available.\r\n")))
          << made.name << " " << with;
      EXPECT_EQ(r.err, "") << made.name;
      EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << made.name;
    }
  }
}

// The order is the sysop's: FILE_ID.ANS first gives it before FILE_ID.DIZ, read in process or
// extracted; and a name the line does not know stops the run before any file is looked at.
TEST(DescriptionFilesE2eTest, TheOrderIsTheLinesAndAnUnknownNameStops) {
  Area area;
  std::string source = area.dir.MakeDir("src");
  WriteFileBytes(source + "/FILE_ID.ANS", AnsiArt());
  WriteFileBytes(source + "/FILE_ID.DIZ", kDizText);
  std::string path = area.files + "/BOTH.ZIP";
  ASSERT_EQ(
      std::system(("cd '" + source + "' && zip -q '" + path + "' FILE_ID.DIZ FILE_ID.ANS").c_str()),
      0);
  SetLocalMtime(path, 1995, 3, 14);
  std::string prefix = kListingHeader + Prefix("BOTH.ZIP", std::filesystem::file_size(path));
  for (const char* in_process : {"yes", "no"}) {
    std::filesystem::remove(area.work + "/files.bbs");
    RunResult r = area.Run(area.Program(
        "tenvo",
        std::string("InProcess=") + in_process +
            "\r\nunZIP=unzip -o -j -C -qq\r\nDescriptionFiles=FILE_ID.ANS FILE_ID.DIZ\r\n"));
    EXPECT_EQ(area.Listing(), prefix + kAnsiText) << in_process << "\n" << r.err;
  }
  std::filesystem::remove(area.work + "/files.bbs");
  RunResult r = area.Run(area.Program("tenvo", "DescriptionFiles=FILE_ID.DIZ FILE_ID.TXT\r\n"));
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_NE(r.err.find("Unknown setting DescriptionFiles=FILE_ID.DIZ FILE_ID.TXT (DescriptionFiles "
                       "takes FILE_ID.DIZ, DESC.SDI and FILE_ID.ANS, each at most once) in "),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(area.work + "/files.bbs"));
}

}  // namespace
}  // namespace tenvo::testing
