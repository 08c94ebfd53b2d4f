#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_probes.h"
#include "tests/image/image_fixtures.h"

namespace tenvo::testing {
namespace {

struct BmpFields {
  std::uint16_t bits_per_pixel = 24;
  std::int32_t width = 800;
  std::int32_t height = 600;
  std::uint32_t colours_used = 0;
  std::uint16_t reserved1 = 0;
  std::uint16_t reserved2 = 0;
  std::uint16_t planes = 1;
};

// The 14-byte file header and the 40-byte information header.
std::string Bmp(const BmpFields& f) {
  return std::string("BM") + Le32(1000) + Le16(f.reserved1) + Le16(f.reserved2) + Le32(54) +
         Le32(40) + Le32(static_cast<std::uint32_t>(f.width)) +
         Le32(static_cast<std::uint32_t>(f.height)) + Le16(f.planes) + Le16(f.bits_per_pixel) +
         Zeros(16) + Le32(f.colours_used) + Le32(0);
}

Written Bmp800By600(const char* colour_text) {
  return {"wBMP", 800, 600, colour_text};
}

std::vector<ProbeCase> BmpCases() {
  std::string core_header = std::string("BM") + Le32(1000) + Zeros(4) + Le32(26) + Le32(12) +
                            Le16(32) + Le16(16) + Le16(1) + Le16(8) + Le16(1) + Le16(24) +
                            Zeros(24);
  return {
      {"TrueColour800By600", Bmp({}), true, Bmp800By600("  16m ]")},
      {"OneBit", Bmp({.bits_per_pixel = 1}), true, Bmp800By600("    2 ]")},
      {"FourBit", Bmp({.bits_per_pixel = 4}), true, Bmp800By600("   16 ]")},
      {"EightBit", Bmp({.bits_per_pixel = 8}), true, Bmp800By600("  256 ]")},
      {"ColoursUsedReplacesDepth", Bmp({.bits_per_pixel = 8, .colours_used = 16}), true,
       Bmp800By600("   16 ]")},
      {"ColoursUsedAboveDepth", Bmp({.colours_used = 256}), true, Bmp800By600("  256 ]")},
      {"ColoursUsedKeepsFourCharacters", Bmp({.colours_used = 12345}), true,
       Bmp800By600(" 1234 ]")},
      {"ColoursUsedIsSigned", Bmp({.colours_used = 0xFFFFFFFF}), true, Bmp800By600("   -1 ]")},
      {"ColoursUsedNegativeCut", Bmp({.colours_used = static_cast<std::uint32_t>(-123456)}), true,
       Bmp800By600(" -123 ]")},
      {"TopDownHeightStaysNegative", Bmp({.height = -600}), true,
       Written{"wBMP", 800, -600, "  16m ]"}},
      {"ReservedSetPlanesOne", Bmp({.reserved1 = 1, .reserved2 = 7}), true, Bmp800By600("  16m ]")},
      {"ReservedClearPlanesZero", Bmp({.planes = 0}), true, Bmp800By600("  16m ]")},
      {"ReservedSetPlanesZero", Bmp({.reserved1 = 1, .planes = 0}), false, {}},
      {"SecondReservedSetPlanesTwo", Bmp({.reserved2 = 1, .planes = 2}), false, {}},
      // The fields come from their fixed offsets even when the header is the 12-byte kind.
      {"CoreHeaderReadAtFixedOffsets", core_header, true,
       Written{"wBMP", 0x00100020, 0x00080001, "  16m ]"}},
      {"SixteenBit", Bmp({.bits_per_pixel = 16}), false, {}},
      {"ThirtyTwoBit", Bmp({.bits_per_pixel = 32}), false, {}},
      {"TwoBit", Bmp({.bits_per_pixel = 2}), false, {}},
      {"LowerCaseSignature", std::string("bm") + Bmp({}).substr(2), false, {}},
      {"FiftyThreeBytes", Bmp({}).substr(0, 53), false, {}},
  };
}

class BmpProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(BmpProbeTest, Case) {
  RunProbeCase(ProbeBmp, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Image, BmpProbeTest, ::testing::ValuesIn(BmpCases()), CaseName);

}  // namespace
}  // namespace tenvo::testing
