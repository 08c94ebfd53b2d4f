#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io_error.h"
#include "image/image_probes.h"
#include "image/image_summary.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// Signature and version, logical screen width and height, packed fields: the 11 bytes the
// probe reads.
std::string GifStart(std::string_view signature, std::uint16_t width, std::uint16_t height,
                     std::uint8_t packed) {
  return std::string(signature) + Le16(width) + Le16(height) + Byte(packed);
}

const std::string kLiteBlock =
    "\x21\xFF\x0B"
    "GIFLITE"
    "1.0";
const std::string k640By480 = GifStart("GIF89a", 640, 480, 0xF7);

std::vector<ProbeCase> GifCases() {
  const Written plain{"GIF89a", 640, 480, "  256 ]"};
  Written lite = plain;
  lite.lite = true;
  return {
      {"Header256ColoursNothingAfter", k640By480, true, plain},
      {"LiteBlockAfter256ColourTable", At(k640By480, 781, kLiteBlock), true, lite},
      {"LiteBlockOneByteEarlyIsMissed", At(k640By480, 780, kLiteBlock), true, plain},
      {"LiteBlockAfterTwoColourTable", At(GifStart("GIF89a", 640, 480, 0x00), 19, kLiteBlock), true,
       Written{"GIF89a", 640, 480, "    2 ]", true}},
      // The table flag (bit 7) is not looked at: the table's room is skipped all the same.
      {"NoTableFlagStillSkipsTable", At(GifStart("GIF89a", 640, 480, 0x07), 781, kLiteBlock), true,
       lite},
      {"NoTableFlagBlockRightAfterScreen", At(GifStart("GIF89a", 640, 480, 0x07), 13, kLiteBlock),
       true, plain},
      {"BlockSizeByteNotExamined",
       At(k640By480, 781, std::string("\x21\xFF") + Zeros(1) + "GIFLITE"), true, lite},
      {"OtherApplicationBlock", At(k640By480, 781, "\x21\xFF\x0BNETSCAPE2.0"), true, plain},
      {"GraphicControlBlock", At(k640By480, 781, "\x21\xF9\x0BGIFLITE"), true, plain},
      {"IdentifierCutShort", At(k640By480, 781, "\x21\xFF\x0BGIFLIT"), true, plain},
      {"Gif87aSixteenColours", GifStart("GIF87a", 320, 200, 0x83), true,
       Written{"GIF87a", 320, 200, "   16 ]"}},
      {"AnyVersionBytesAreTheType", GifStart("GIF9\xC4z", 1, 2, 0x01), true,
       Written{"GIF9\xC4z", 1, 2, "    4 ]"}},
      // Control bytes would reach the listing and the terminal: a Ctrl-Z there would hide the
      // rest of the listing from the next run that extends it.
      {"ControlVersionBytesAreShownAsUnderscores",
       GifStart(std::string("GIF\x1A\0\x7F", 6), 1, 2, 0x01), true,
       Written{"GIF___", 1, 2, "    4 ]"}},
      {"LineEndsAndEscapeInTheVersion", GifStart("GIF\r\n\x1B", 1, 2, 0x01), true,
       Written{"GIF___", 1, 2, "    4 ]"}},
      {"SizeIsUnsigned", GifStart("GIF89a", 0xFFFF, 0x8000, 0x00), true,
       Written{"GIF89a", 65535, 32768, "    2 ]"}},
      {"LowerCaseSignature", GifStart("gif89a", 640, 480, 0xF7), false, {}},
      {"TenBytes", k640By480.substr(0, 10), false, {}},
      {"EmptyFile", "", false, {}},
  };
}

class GifProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(GifProbeTest, Case) {
  RunProbeCase(ProbeGif, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Image, GifProbeTest, ::testing::ValuesIn(GifCases()), CaseName);

// The table's size is taken in 16 bits before it is added to the start, as the fields are
// sized: 3 x 21,846 wraps to 2.
TEST(GifLiteCheck, TableSizeWrapsIn16Bits) {
  TempDir dir;
  Str255 path = DosPath(dir.Write("lite.gif", At(Zeros(0), 15, kLiteBlock)));
  ClearImageSummary();
  CheckGifLite(path, 13, 21846);
  EXPECT_EQ(CurrentImageSummary().lite_marker.ToStd(), "(LITE)");
  EXPECT_EQ(IoResult(), 0);
}

TEST(GifLiteCheck, MissingFileSetsNothingAndLeavesNothingPending) {
  TempDir dir;
  ClearImageSummary();
  CheckGifLite(DosPath(dir / "gone.gif"), 13, 256);
  EXPECT_TRUE(CurrentImageSummary().lite_marker.Empty());
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace tenvo::testing
