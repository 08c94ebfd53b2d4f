// The scratch folder is the run's own however TMPDIR changes under it: once made it is used
// through its handle, so an account that may rename what TMPDIR holds cannot turn the run
// onto another folder; and a TMPDIR that other accounts may write without the sticky bit is
// refused before the listing is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

// Every file below the folder, with its bytes.
std::vector<std::string> TreeOf(const std::string& dir) {
  std::vector<std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::string line = entry.path().string().substr(dir.size());
    if (entry.is_regular_file()) line += " " + ReadFileBytes(entry.path().string());
    tree.push_back(line);
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

// Group or other write without the sticky bit is refused, with the mode in the reason; the
// sticky bit, or no write for others, lets the run go on.
TEST(ScratchHandleE2eTest, TmpdirOthersMayWriteWithoutTheStickyBitIsRefused) {
  struct Case {
    mode_t mode;
    bool refused;
  };
  for (const Case& c : {Case{0777, true}, Case{0770, true}, Case{0703, true}, Case{01777, false},
                        Case{01770, false}, Case{0755, false}, Case{0700, false}}) {
    SCOPED_TRACE(c.mode);
    Area area;
    std::string zip = area.AddFixture("diz.zip", "DIZ.ZIP");
    WriteFileBytes(area.work + "/files.bbs", "OLD\r\n");
    chmod(area.tmp.c_str(), c.mode);
    RunResult r = area.Run();
    if (!c.refused) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(area.Listing(),
                "OLD\r\n" + Prefix("DIZ.ZIP", std::filesystem::file_size(zip)) + kDizBody);
      EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
      continue;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
    std::string why = "TMPDIR " + area.tmp +
                      ": other accounts may write to it and its sticky bit is not set (mode " +
                      mode + "); set the sticky bit (chmod +t) or name a private folder";
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_EQ(r.out, Banner() + ErrorReport(7) + why + "\r\n");
    EXPECT_EQ(r.err, "tenvo: " + why + "\ntenvo: " + area.work + "/files.bbs was not changed\n" +
                         CountsLine(0, 0, 0, 0, 0));
    EXPECT_EQ(area.Listing(), "OLD\r\n");
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  }
}

// While the first extraction runs, the run's folder in TMPDIR is renamed and a link to another
// folder put under its name (what the owner of TMPDIR, or anyone where it has no sticky bit,
// can do). The real extractor still works in the run's own folder, every archive still gets
// its description, and the other folder is neither read, emptied nor written; the run's folder,
// wherever it went, is left empty.
TEST(ScratchHandleE2eTest, ScratchFolderSwappedForALinkTouchesNothingOutside) {
  ASSERT_EQ(std::system("command -v 7zz >/dev/null"), 0) << "7zz is not installed (Debian 7zip)";
  Area area;
  std::string victim = area.dir.MakeDir("victim");
  area.dir.Write("victim/FILE_ID.DIZ", "Not the archive's\r\n");
  area.dir.Write("victim/keep.txt", "The sysop's own\r\n");
  area.dir.Write("victim/sub/deep.txt", "Deeper\r\n");
  std::vector<std::string> victim_before = TreeOf(victim);
  std::string moved = area.dir / "moved";
  std::string swapper = area.Script("swap.sh", "if [ ! -e '" + moved +
                                                   "' ]; then\n"
                                                   "  for d in '" +
                                                   area.tmp + "'/tenvo.*; do mv \"$d\" '" + moved +
                                                   "' && ln -s '" + victim +
                                                   "' \"$d\"; done\n"
                                                   "fi\n"
                                                   "exec 7zz x -y -ssc- \"$@\"\n");
  std::string config = ShippedConfig();
  // Off, so that the ARJ members, which Tenvo would decode itself, go to the extractor.
  std::size_t in_process = config.find("\nInProcess=yes");
  ASSERT_NE(in_process, std::string::npos);
  config.replace(in_process + 11, 3, "no ");
  std::size_t at = config.find("\nunARJ=");
  ASSERT_NE(at, std::string::npos);
  config.replace(at + 1, config.find('\n', at + 1) - at - 1, "unARJ=" + swapper);
  std::string program = area.Program("tenvo", config);
  std::vector<std::string> paths = {area.AddFixture("diz.arj", "FIRST.ARJ"),
                                    area.AddFixture("diz.arj", "SECOND.ARJ"),
                                    area.AddFixture("diz.zip", "THIRD.ZIP")};
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(std::filesystem::is_directory(moved)) << "the extractor swapped nothing";
  std::string listing = area.Listing();
  ExpectDizEntries(listing, paths);
  EXPECT_EQ(TreeOf(victim), victim_before);
  EXPECT_TRUE(std::filesystem::is_empty(moved));
  // The link is the other account's, left as it is.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(area.tmp)) {
    EXPECT_TRUE(entry.is_symlink()) << entry.path();
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left.size(), 1u);
}

}  // namespace
}  // namespace tenvo::testing
