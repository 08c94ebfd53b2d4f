// JPEGs beyond the baseline JFIF ones, end to end: progressive photos and Exif-only camera
// files made by ImageMagick at test time, and the real progressive JPEGs of the test data,
// with ImageLines=all (the shipped line) and without it (the built-in lines of before).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

namespace fs = std::filesystem;

// What ImageMagick's identify reads from the file: "WIDTH HEIGHT INTERLACE", or empty when it
// cannot decode it.
std::string Identify(const std::string& path) {
  std::string command = "identify -format '%w %h %[interlace]' '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::string();
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  return pclose(pipe) == 0 ? out : std::string();
}

bool HaveImageMagick() {
  return std::system("convert -version 2>/dev/null | grep -q ImageMagick") == 0;
}

std::string Padded(long number, std::size_t width) {
  std::string digits = std::to_string(number);
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

std::string JpegLine(long width, long height, const char* colours) {
  return "JPEG   [" + Padded(width, 4) + Padded(height, 5) + colours + "        \r\n";
}

// The JPEG with its first segment (JFIF's APP0) replaced by a camera's Exif APP1.
std::string ExifOnly(const std::string& jfif) {
  EXPECT_EQ(jfif.substr(2, 2), "\xFF\xE0");
  std::size_t app0 =
      4 + (static_cast<unsigned char>(jfif[4]) << 8 | static_cast<unsigned char>(jfif[5]));
  std::string exif = std::string("Exif\0\0", 6) + "MM" + std::string("\0\x2A\0\0\0\x08\0\0", 8);
  std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>((exif.size() + 2) >> 8) +
                        static_cast<char>((exif.size() + 2) & 0xFF) + exif;
  return jfif.substr(0, 2) + segment + jfif.substr(app0);
}

TEST(EveryJpegE2eTest, ProgressiveAndExifJpegsWithAndWithoutTheLine) {
  if (!HaveImageMagick()) GTEST_FAIL() << "ImageMagick is needed (tools/test.sh installs it)";
  TempDir made;
  std::string progressive = made / "prog.jpg";
  std::string baseline = made / "base.jpg";
  ASSERT_EQ(std::system(("convert -size 1600x1200 gradient:red-blue -interlace Plane '" +
                         progressive + "' && convert -size 320x200 gradient:white-black " +
                         "-colorspace Gray '" + baseline + "'")
                            .c_str()),
            0);
  ASSERT_EQ(Identify(progressive), "1600 1200 JPEG");
  struct Case {
    std::string name;
    std::string bytes;
    std::string built_in;  // the entry's text with the lines of before
    std::string all;       // with ImageLines=all
  } cases[] = {
      {"PROG.JPG", ReadFileBytes(progressive), "", JpegLine(1600, 1200, " color]")},
      {"CAMERA.JPG", ExifOnly(ReadFileBytes(baseline)), "No description available.\r\n",
       JpegLine(320, 200, " grey ]")},
      {"BASE.JPG", ReadFileBytes(baseline), JpegLine(320, 200, " grey ]"),
       JpegLine(320, 200, " grey ]")},
  };
  for (Case& c : cases) {
    for (bool all : {false, true}) {
      Area area;
      std::string path = area.Add(c.name, c.bytes);
      RunResult r =
          area.Run(area.Program("tenvo", all ? "ImageLines=all\r\n" : "InProcess=yes\r\n"));
      std::string text = all ? c.all : c.built_in;
      if (text.empty()) {
        // A progressive JFIF file is a JPEG of unknown size with the lines of before: the walk
        // passes its frame header by.
        text = area.Listing().substr(kListingHeader.size() + 33);
        EXPECT_EQ(text.substr(0, 17), "JPEG   [   0    0") << c.name;
      }
      bool image = text.rfind("JPEG", 0) == 0;
      std::string report =
          ProcessingLine(path) + (image ? KindLine("JPEG") + kAdding : NoDescriptionLine(path));
      EXPECT_EQ(r.out, OneFileConsole(report)) << c.name << " " << all;
      EXPECT_EQ(area.Listing(), kListingHeader + Prefix(c.name, c.bytes.size()) + text)
          << c.name << " " << all;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.exit_code, 0);
    }
  }
}

// Every progressive JPEG of the real test data that ImageMagick decodes gets its size.
TEST(EveryJpegE2eTest, NoRealProgressiveJpegShowsZeroSize) {
  if (!HaveImageMagick()) GTEST_FAIL() << "ImageMagick is needed (tools/test.sh installs it)";
  const fs::path images = fs::path(TENVO_SOURCE_DIR) / "tests/data/real/images";
  Area area;
  struct Expected {
    std::string name;  // in the area
    std::string source;
    long width, height;  // as ImageMagick reads them
  };
  std::vector<Expected> expected;
  for (const auto& entry : fs::recursive_directory_iterator(images)) {
    std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".jpg" && extension != ".jpeg")) continue;
    std::string seen = Identify(entry.path().string());
    long width = 0, height = 0;
    char interlace[32] = {};
    if (std::sscanf(seen.c_str(), "%ld %ld %31s", &width, &height, interlace) != 3 ||
        std::string(interlace) != "JPEG") {
      continue;  // not decoded, or not progressive
    }
    std::string name = "P" + std::to_string(expected.size()) + ".JPG";
    area.Add(name, ReadFileBytes(entry.path().string()));
    expected.push_back({name, entry.path().string(), width, height});
  }
  ASSERT_GE(expected.size(), 5u) << "the real test data holds progressive JPEGs";
  RunResult r = area.Run(area.Program("tenvo", "ImageLines=all\r\n"));
  EXPECT_EQ(r.exit_code, 0);
  std::string listing = area.Listing();
  for (const auto& [name, source, width, height] : expected) {
    std::size_t at = listing.find(Prefix(name, fs::file_size(area.files + "/" + name)));
    ASSERT_NE(at, std::string::npos) << name;
    std::string line = listing.substr(at + 33, listing.find("\r\n", at) + 2 - at - 33);
    EXPECT_EQ(line.substr(0, 17), "JPEG   [" + Padded(width, 4) + Padded(height, 5)) << source;
    EXPECT_NE(line.substr(8, 9), "   0    0") << source;
  }
}

}  // namespace
}  // namespace tenvo::testing
