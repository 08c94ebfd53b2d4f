#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_probes.h"
#include "tests/image/image_fixtures.h"

namespace tenvo::testing {
namespace {

const std::string kSignature = "\x89PNG\r\n\x1A\n";

std::string IhdrData(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                     std::uint8_t colour_type) {
  return Be32(width) + Be32(height) + Byte(depth) + Byte(colour_type) + Zeros(3);
}

// A standard file start: signature, the IHDR chunk (length 13, letters at offset 12, data from
// 16, CRC) and an IEND chunk.
std::string Png(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                std::uint8_t colour_type) {
  return kSignature + Be32(13) + "IHDR" + IhdrData(width, height, depth, colour_type) + Zeros(4) +
         Be32(0) + "IEND" + Zeros(4);
}

// The letters IHDR at the given file offset, with its data and some bytes after it.
std::string IhdrAt(std::size_t offset) {
  return At(kSignature, offset, std::string("IHDR") + IhdrData(16, 16, 8, 6) + Zeros(100));
}

Written Png1024By768(const char* colour_text) {
  return {"PiNG", 1024, 768, colour_text};
}

std::vector<ProbeCase> PngCases() {
  return {
      {"TrueColour8", Png(1024, 768, 8, 2), true, Png1024By768("  256c]")},
      {"Palette8", Png(1024, 768, 8, 3), true, Png1024By768("  256c]")},
      {"Grey1", Png(1024, 768, 1, 0), true, Png1024By768("    2g]")},
      {"ColourType1IsGrey", Png(1024, 768, 4, 1), true, Png1024By768("   16g]")},
      {"GreyAlphaIsColour", Png(1024, 768, 8, 4), true, Png1024By768("  256c]")},
      {"Depth24", Png(1024, 768, 24, 6), true, Png1024By768("  16mc]")},
      {"Depth16Unknown", Png(1024, 768, 16, 2), true, Png1024By768("  ???c]")},
      {"Depth2Unknown", Png(1024, 768, 2, 0), true, Png1024By768("  ???g]")},
      {"SizeReadsSigned", Png(0x80000000u, 0xFFFFFFFFu, 8, 2), true,
       Written{"PiNG", -2147483647 - 1, -1, "  256c]"}},
      {"LettersAtLastTestedOffset", IhdrAt(998), true, Written{"PiNG", 16, 16, "  256c]"}},
      {"LettersPastLastTestedOffset", IhdrAt(999), false, {}},
      {"LettersRightAfterSignature", kSignature + "IHDR", true, {}},
      // With fewer than 10 bytes searched only the first position is tested.
      {"ShortAreaTestsOnlyFirstPosition", kSignature + Zeros(1) + "IHDR", false, {}},
      // The letters are found, the data is not all there: yes, but nothing is written.
      {"DataCutShort", Png(1024, 768, 8, 2).substr(0, 24), true, {}},
      // The letters at offset 12 are only tested once 14 bytes follow the signature: a file
      // that ends at offset 20 has 12, so positions 0 to 2 alone are tested.
      {"LettersAtStandardPlaceNeedTenBytesSearched", Png(1024, 768, 8, 2).substr(0, 20), false, {}},
      {"LettersAtStandardPlaceTested", Png(1024, 768, 8, 2).substr(0, 22), true, {}},
      {"SignatureOnly", kSignature, false, {}},
      {"SignatureAndThreeBytes", kSignature + "IHD", false, {}},
      {"LineEndsConverted",
       std::string("\x89PNG\n\x1A\n") + Png(1024, 768, 8, 2).substr(8),
       false,
       {}},
      {"SevenBytes", kSignature.substr(0, 7), false, {}},
  };
}

class PngProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(PngProbeTest, Case) {
  RunProbeCase(ProbePng, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Image, PngProbeTest, ::testing::ValuesIn(PngCases()), CaseName);

}  // namespace
}  // namespace tenvo::testing
