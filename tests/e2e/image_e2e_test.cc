// Image files through the whole program: one of each kind, a GIF with the GIFLITE block, a
// JPEG whose size cannot be found and a read-only image, compared byte for byte with the
// console text, the listing and the exit code the program must give.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>

#include "tests/image/image_fixtures.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

const std::string kHeader =
    "Filename       Size      Date    Description of File Contents\r\n"
    "============ ========  ========  =============================================\r\n";

struct AreaFile {
  std::string bytes;
  std::string type;  // as the console shows it
  std::string body;  // the listing's entry after the 33-column prefix
  bool read_only = false;
};

TEST(ImageE2eTest, EveryKindGetsItsImageLine) {
  TempDir dir;
  std::string area = dir.MakeDir("area");
  // A JFIF file that ends after its start: recognised, size and colours unknown.
  const std::string jfif_start_only =
      std::string("\xFF\xD8\xFF\xE0", 4) + Be16(16) + std::string("JFIF\0", 5);
  const std::map<std::string, AreaFile> files = {
      {"PLAIN.GIF", {SampleGif(false), "GIF89a", "GIF89a [   4    2    4 ]        "}},
      {"LITE.GIF", {SampleGif(true), "GIF89a", "GIF89a [   4    2    4 ]  (LITE)"}},
      {"PHOTO.JPG", {SampleJpeg(), "JPEG", "JPEG   [   2    3 color]        "}},
      {"NOSIZE.JPG", {jfif_start_only, "JPEG", "JPEG   [   0    0 ???? ]        "}},
      {"PAINT.BMP", {SampleBmp(), "wBMP", "wBMP   [   5    2   16 ]        "}},
      {"ICON.PNG", {SamplePng(), "PiNG", "PiNG   [   7    6  256c]        "}},
      {"SCAN.PCX", {SamplePcx(), "PCX", "PCX    [  10   20   16 ]        "}},
      {"LOCKED.PNG", {SamplePng(), "PiNG", "PiNG   [   7    6  256c]        ", true}},
  };
  for (const auto& [name, file] : files) {
    std::string path = dir.Write("area/" + name, file.bytes);
    SetLocalMtime(path, 2001, 11, 2);
    if (file.read_only) {
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }
  }

  std::string console = Banner(), listing = kHeader;
  for (const std::string& name : HostOrder(area)) {
    auto it = files.find(name);
    if (it == files.end()) continue;
    const std::string full = DosForm(area) + "\\" + it->first;
    console += "Processing: " + full + "\r\n" + "Assuming file is a: " + it->second.type + "\r\n" +
               "Adding description to output file ... done!\r\n" + Separator();
    std::string size = std::to_string(it->second.bytes.size());
    listing += it->first + std::string(12 - it->first.size(), ' ') +
               std::string(9 - size.size(), ' ') + size + "  11-02-01  " + it->second.body + "\r\n";
  }
  console += "Mission accomplished!\r\n";

  RunResult r = RunTenvo({area, "files.bbs"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, console);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), listing);
}

}  // namespace
}  // namespace tenvo::testing
