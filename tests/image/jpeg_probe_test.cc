#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_probes.h"
#include "tests/image/image_fixtures.h"

namespace tenvo::testing {
namespace {

std::string Segment(std::uint8_t marker, const std::string& data) {
  return std::string("\xFF") + Byte(marker) + Be16(static_cast<std::uint16_t>(data.size() + 2)) +
         data;
}

// Start of image and a JFIF APP0 segment of 16 bytes, so the first marker is at offset 20.
const std::string kJfifStart =
    std::string("\xFF\xD8") + Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const std::string kTables = Segment(0xDB, Byte(0) + std::string(64, '\x10')) +
                            Segment(0xC4, Byte(0) + std::string(28, '\x01'));
const std::string kScanAndEnd =
    Segment(0xDA, std::string(10, '\x01')) + std::string(40, '\x55') + "\xFF\xD9";

std::string Frame(std::uint8_t marker, std::uint16_t height, std::uint16_t width,
                  std::uint8_t components) {
  std::string data = Byte(8) + Be16(height) + Be16(width) + Byte(components);
  for (int i = 0; i < (components == 0 ? 1 : components); ++i)
    data += Byte(1) + Byte(0x22) + Byte(0);
  return Segment(marker, data);
}

std::string Baseline(std::uint16_t height, std::uint16_t width, std::uint8_t components) {
  return kJfifStart + kTables + Frame(0xC0, height, width, components) + kScanAndEnd;
}

const Written k640By480Colour{"JPEG", 640, 480, " color]"};
const Written kSizeUnknown{"JPEG", 0, 0, " ???? ]"};

// The walk reads through a buffer of 16 KiB that starts at the first marker (offset 20), so
// its first boundary lies at offset 20 + 16,384 = 16,404. An APP1 segment of n data bytes
// puts the next marker at 24 + n.
constexpr std::size_t kFirstBoundary = 20 + 16384;
std::string FrameAt(std::size_t marker, const std::string& tail = Frame(0xC0, 480, 640, 3)) {
  return kJfifStart + Segment(0xE1, Zeros(marker - 24)) + tail;
}

std::vector<ProbeCase> JpegCases() {
  return {
      {"BaselineColour", Baseline(480, 640, 3), true, k640By480Colour},
      {"BaselineGrey", Baseline(480, 640, 1), true, Written{"JPEG", 640, 480, " grey ]"}},
      {"TwoComponentsAreColour", Baseline(1, 2, 2), true, Written{"JPEG", 2, 1, " color]"}},
      {"NoComponentsAreGrey", Baseline(1, 2, 0), true, Written{"JPEG", 2, 1, " grey ]"}},
      {"SizeIsUnsigned", Baseline(0xFFFF, 0x8000, 3), true,
       Written{"JPEG", 32768, 65535, " color]"}},
      // Other frame kinds are stepped over like any segment; only the baseline one counts.
      {"ExtendedFrameSteppedOver",
       kJfifStart + Frame(0xC1, 100, 100, 1) + Frame(0xC0, 480, 640, 3) + kScanAndEnd, true,
       k640By480Colour},
      {"LongSegmentSteppedOver",
       kJfifStart + Segment(0xE1, std::string(39998, '\xC0')) + Frame(0xC0, 480, 640, 3), true,
       k640By480Colour},
      // Length 0: the next head starts on the length bytes themselves and says length 2.
      {"SegmentLengthZeroMovesTwo",
       kJfifStart + "\xFF\xE1" + Zeros(2) + Be16(2) + Frame(0xC0, 480, 640, 3), true,
       k640By480Colour},
      // Length 1: the head 3 bytes on carries the frame marker in its second byte.
      {"SegmentLengthOneMovesThree",
       kJfifStart + "\xFF\xE1" + Be16(1) + "\xC0" + Frame(0xC0, 480, 640, 3).substr(2), true,
       k640By480Colour},
      {"SegmentLength65534MovesPast16Bits",
       kJfifStart + "\xFF\xE1" + Be16(65534) + Zeros(65532) + Frame(0xC0, 480, 640, 3), true,
       k640By480Colour},
      {"SegmentLength65535MovesPast16Bits",
       kJfifStart + "\xFF\xE1" + Be16(65535) + Zeros(65533) + Frame(0xC0, 480, 640, 3), true,
       k640By480Colour},
      // Heads and frame headers wherever they fall against the buffer's boundaries.
      {"HeadEndsAtTheBoundary", FrameAt(kFirstBoundary - 4), true, k640By480Colour},
      {"HeadSpansTheBoundaryBy1", FrameAt(kFirstBoundary - 1), true, k640By480Colour},
      {"HeadSpansTheBoundaryBy2", FrameAt(kFirstBoundary - 2), true, k640By480Colour},
      {"HeadSpansTheBoundaryBy3", FrameAt(kFirstBoundary - 3), true, k640By480Colour},
      {"HeadStartsAtTheBoundary", FrameAt(kFirstBoundary), true, k640By480Colour},
      {"FrameHeaderSpansTheBoundary", FrameAt(kFirstBoundary - 8), true, k640By480Colour},
      {"FrameHeaderEndsAtTheBoundary", FrameAt(kFirstBoundary - 13), true, k640By480Colour},
      {"FileEndsInsideAHeadAtTheBoundary", FrameAt(kFirstBoundary - 2, "\xFF\xC0"), true,
       kSizeUnknown},
      {"FileEndsInsideTheFrameHeaderAtTheBoundary",
       FrameAt(kFirstBoundary - 4, Frame(0xC0, 480, 640, 3).substr(0, 10)), true, kSizeUnknown},
      // Zeros are walked two bytes at a time (length 0), across two of the boundaries; the
      // last head of the run reads the 00 02 after it as its length and steps to the frame.
      {"ZerosWalkedTwoBytesAtATime", kJfifStart + Zeros(40000) + Be16(2) + Frame(0xC0, 480, 640, 3),
       true, k640By480Colour},
      {"ZerosToTheEnd", kJfifStart + Zeros(40001), true, kSizeUnknown},
      {"ProgressiveHasNoBaselineFrame",
       kJfifStart + kTables + Frame(0xC2, 480, 640, 3) + kScanAndEnd, true, kSizeUnknown},
      {"FrameHeaderCutShort", kJfifStart + Frame(0xC0, 480, 640, 3).substr(0, 8), true,
       kSizeUnknown},
      {"StartOnly", kJfifStart.substr(0, 11), true, kSizeUnknown},
      {"ExifFirstSegment", std::string("\xFF\xD8\xFF\xE1") + kJfifStart.substr(4), false, {}},
      {"JfifNotEndedByZero", kJfifStart.substr(0, 10) + "X" + kJfifStart.substr(11), false, {}},
      {"NoStartOfImage", std::string("\xFF\xD9") + kJfifStart.substr(2), false, {}},
      {"TenBytes", kJfifStart.substr(0, 10), false, {}},
  };
}

class JpegProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(JpegProbeTest, Case) {
  RunProbeCase(ProbeJpeg, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Image, JpegProbeTest, ::testing::ValuesIn(JpegCases()), CaseName);

}  // namespace
}  // namespace tenvo::testing
