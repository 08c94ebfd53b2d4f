/*
 * Feeds the PCX probe bare headers, with no pixel data behind them, and states for each whether it
 * is taken and which size and colour text must result. A case names just the fields in which it
 * departs from a valid header, so its outcome can be put down to them. The table drives one
 * parameterised test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_probes.h"
#include "tests/image/image_fixtures.h"

namespace tenvo::testing {
namespace {

// Designated initialisers must follow the declaration order here, so moving a field can stop the
// table from compiling.
struct PcxFields {
  std::uint8_t manufacturer = 10;
  std::uint8_t version = 5;
  std::uint8_t bits_per_pixel = 8;
  // The corners are inclusive: 639 - 0 + 1 = 640 wide. The sum wraps at 16 bits, so 0 - 2 + 1
  // gives 65535.
  std::uint16_t x_min = 0, y_min = 0, x_max = 639, y_max = 479;
  // Bits per pixel times planes gives the exponent of the colour count: 1 x 4 gives 16 colours.
  std::uint8_t planes = 1;
};

std::string Pcx(const PcxFields& f) {
  std::string header = Byte(f.manufacturer) + Byte(f.version) + Byte(1) + Byte(f.bits_per_pixel) +
                       Le16(f.x_min) + Le16(f.y_min) + Le16(f.x_max) + Le16(f.y_max) + Le16(72) +
                       Le16(72) + std::string(48, '\x11') + Zeros(1) + Byte(f.planes) + Le16(640) +
                       Le16(1);
  // The fields above fill 70 bytes; zeros bring the header to 128, the shortest length the cases
  // show accepted.
  header.resize(128, '\0');
  return header;
}

Written Pcx640By480(const char* colour_text) {
  return {"PCX", 640, 480, colour_text};
}

std::vector<ProbeCase> PcxCases() {
  return {
      {"EightBitsOnePlane", Pcx({}), true, Pcx640By480("  256 ]")},
      {"OneBitFourPlanes", Pcx({.bits_per_pixel = 1, .planes = 4}), true, Pcx640By480("   16 ]")},
      {"OneBitOnePlane", Pcx({.bits_per_pixel = 1}), true, Pcx640By480("    2 ]")},
      {"FifteenBits", Pcx({.bits_per_pixel = 15}), true, Pcx640By480("32768 ]")},
      {"SixteenBitsHeldAsZero", Pcx({.bits_per_pixel = 4, .planes = 4}), true,
       Pcx640By480("    0 ]")},
      {"TwentyFourBitsHeldAsZero", Pcx({.planes = 3}), true, Pcx640By480("    0 ]")},
      // From 32 bits on the shift would go past any integer; the count stays 0 as from 16.
      {"ThirtyTwoBitsHeldAsZero", Pcx({.planes = 4}), true, Pcx640By480("    0 ]")},
      {"LargestProductHeldAsZero", Pcx({.bits_per_pixel = 255, .planes = 255}), true,
       Pcx640By480("    0 ]")},
      {"MaximumBelowMinimumGivesZero", Pcx({.x_min = 10, .x_max = 9}), true,
       Written{"PCX", 0, 480, "  256 ]"}},
      {"MaximumBelowMinimumWraps", Pcx({.x_min = 2, .y_min = 1, .x_max = 0, .y_max = 0}), true,
       Written{"PCX", 65535, 0, "  256 ]"}},
      {"FullWindow", Pcx({.x_min = 0, .y_min = 0, .x_max = 0xFFFF, .y_max = 0xFFFE}), true,
       Written{"PCX", 0, 65535, "  256 ]"}},
      {"Version0", Pcx({.version = 0}), true, Pcx640By480("  256 ]")},
      {"Version2", Pcx({.version = 2}), true, Pcx640By480("  256 ]")},
      {"Version3", Pcx({.version = 3}), true, Pcx640By480("  256 ]")},
      {"Version4", Pcx({.version = 4}), true, Pcx640By480("  256 ]")},
      {"Version1", Pcx({.version = 1}), false, {}},
      {"Version6", Pcx({.version = 6}), false, {}},
      {"Version255", Pcx({.version = 255}), false, {}},
      {"OtherManufacturer", Pcx({.manufacturer = 0x0B}), false, {}},
      {"Bytes127", Pcx({}).substr(0, 127), false, {}},
  };
}

class PcxProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(PcxProbeTest, Case) {
  RunProbeCase(ProbePcx, GetParam());
}

// GoogleTest needs the names CaseName returns to be unique, with letters, digits and underscores
// only.
INSTANTIATE_TEST_SUITE_P(Image, PcxProbeTest, ::testing::ValuesIn(PcxCases()), CaseName);

}  // namespace
}  // namespace tenvo::testing
