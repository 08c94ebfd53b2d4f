#include "image/image_chain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/io_error.h"
#include "image/image_summary.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

ImageSummary Summary(const char* type, std::int32_t width, std::int32_t height, const char* colour,
                     const char* lite = "") {
  ImageSummary s;
  s.type_text = type;
  s.width = width;
  s.height = height;
  s.colour_text = colour;
  s.lite_marker = lite;
  return s;
}

ImageSummary Describe(const TempDir& dir, const char* name, const std::string& bytes) {
  return DescribeImage(DosPath(dir.Write(name, bytes)));
}

TEST(ImageChain, DescribesOneFileOfEachKind) {
  TempDir dir;
  struct Row {
    const char* name;
    std::string bytes;
    ImageSummary expected;
  };
  const std::vector<Row> rows = {
      {"plain.gif", SampleGif(false), Summary("GIF89a", 4, 2, "    4 ]")},
      {"lite.gif", SampleGif(true), Summary("GIF89a", 4, 2, "    4 ]", "(LITE)")},
      {"photo.jpg", SampleJpeg(), Summary("JPEG", 2, 3, " color]")},
      {"paint.bmp", SampleBmp(), Summary("wBMP", 5, 2, "   16 ]")},
      {"icon.png", SamplePng(), Summary("PiNG", 7, 6, "  256c]")},
      {"scan.pcx", SamplePcx(), Summary("PCX", 10, 20, "   16 ]")},
      {"notes.txt", "Just some text.\r\n", ImageSummary()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectSummary(Describe(dir, row.name, row.bytes), row.expected);
    EXPECT_EQ(IoResult(), 0);
  }
}

// The summary is one record for the whole run: each call starts it afresh, so nothing of
// the file before, the lite marker least of all, shows up for the next.
TEST(ImageChain, EachCallStartsFromAClearedSummary) {
  TempDir dir;
  ASSERT_EQ(Describe(dir, "lite.gif", SampleGif(true)).lite_marker.ToStd(), "(LITE)");
  ExpectSummary(Describe(dir, "paint.bmp", SampleBmp()), Summary("wBMP", 5, 2, "   16 ]"));
  ASSERT_EQ(Describe(dir, "lite2.gif", SampleGif(true)).type_text.ToStd(), "GIF89a");
  ExpectSummary(Describe(dir, "notes.txt", "GIF"), ImageSummary());
  ExpectSummary(CurrentImageSummary(), ImageSummary());
}

// Files are examined through a read-only open, so an image marked read-only is described
// like any other (an open with write access would be refused for it).
TEST(ImageChain, ReadOnlyImageIsDescribed) {
  TempDir dir;
  std::string file = dir.Write("locked.bmp", SampleBmp());
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  ExpectSummary(DescribeImage(DosPath(file)), Summary("wBMP", 5, 2, "   16 ]"));
  EXPECT_EQ(IoResult(), 0);
}

TEST(ImageChain, FilesNoProbeCanReadGiveTheClearedSummary) {
  TempDir dir;
  const std::vector<std::string> paths = {dir.Write("empty.gif", ""), dir / "missing.png",
                                          dir.MakeDir("folder.pcx")};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Describe(dir, "before.gif", SampleGif(true));
    ExpectSummary(DescribeImage(DosPath(path)), ImageSummary());
    EXPECT_EQ(IoResult(), 0);
  }
}

// The PNG probe says yes on finding the letters IHDR, so the chain ends there with nothing
// written even though the data after them is missing. (No file can begin both like a PNG and
// like a PCX, so the PCX probe could not have said yes anyway.)
TEST(ImageChain, PngWithUnreadableHeaderDataGivesEmptyType) {
  TempDir dir;
  Describe(dir, "before.gif", SampleGif(true));
  ExpectSummary(Describe(dir, "cut.png", SamplePng().substr(0, 24)), ImageSummary());
  EXPECT_EQ(IoResult(), 0);
}

// A failure left pending by an earlier write is taken by the GIF probe's first reading of
// the result: that probe answers no, the others run as usual, and nothing stays pending.
TEST(ImageChain, PendingFailureIsTakenByTheGifProbe) {
  TempDir dir;
  std::string gif = dir.Write("plain.gif", SampleGif(false));
  std::string bmp = dir.Write("paint.bmp", SampleBmp());

  SetIoError(101);
  ExpectSummary(DescribeImage(DosPath(gif)), ImageSummary());
  EXPECT_EQ(IoResult(), 0);

  SetIoError(101);
  ExpectSummary(DescribeImage(DosPath(bmp)), Summary("wBMP", 5, 2, "   16 ]"));
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace tenvo::testing
