// The tenvo.cfg of the Windows package, loaded here on every host: each line that names a
// family must give the command the README promises, and the comment lines around them must
// never be read as settings.
#include <gtest/gtest.h>

#include <string>

#include "archive/extractor_table.h"
#include "config/config_file.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

TEST(WindowsConfigTest, NamesWindowsExtractorsAndKeepsTheOtherDefaults) {
  const std::string shipped = std::string(TENVO_SOURCE_DIR) + "/packaging/windows/tenvo.cfg";
  std::string bytes = ReadFileBytes(shipped);
  ASSERT_FALSE(bytes.empty()) << shipped;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at " << i;
    }
  }
  TempDir dir;
  LoadConfigurationFrom(Str255(DosForm(dir.Write("tenvo.cfg", bytes))));
  const std::string seven_zip = "7z.exe x -y -bso0 -bsp0";
  struct Expected {
    ArchiveFamily family;
    std::string command;
  } expected[] = {
      {ArchiveFamily::kArc, "pkxarc"},
      {ArchiveFamily::kArj, seven_zip},
      {ArchiveFamily::kHap, "pah e"},
      {ArchiveFamily::kLha, seven_zip},
      {ArchiveFamily::kPak, "pak e /wa"},
      {ArchiveFamily::kRar, seven_zip},
      {ArchiveFamily::kUc2, "uc e -f"},
      {ArchiveFamily::kZip, "unzip.exe -o -j -C -qq"},
      {ArchiveFamily::kZoo, "zoo -extract"},
      {ArchiveFamily::kHa, "ha ety"},
      {ArchiveFamily::kHpack, "hpack x -oa -r"},
      {ArchiveFamily::kHyper, "hyper -xo"},
      {ArchiveFamily::kSqz, "sqz e /o1"},
      {ArchiveFamily::k7z, seven_zip},
      {ArchiveFamily::kTar, "tar.exe -xf"},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(ExtractorCommand(e.family).ToStd(), e.command) << static_cast<int>(e.family);
  }
  // ZIPs are read in process, with 7-Zip after unzip.exe for the methods unzip lacks.
  EXPECT_TRUE(ReadsArchivesInProcess());
  ASSERT_EQ(FurtherExtractorCount(ArchiveFamily::kZip), 1);
  EXPECT_EQ(FurtherExtractor(ArchiveFamily::kZip, 0).ToStd(), seven_zip);
}

}  // namespace
}  // namespace tenvo::testing
