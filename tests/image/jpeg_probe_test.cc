#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "image/forward_reader.h"
#include "image/image_probes.h"
#include "image/image_settings.h"
#include "runtime/byte_file.h"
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

// With ImageLines=all: every frame kind gives the size, and an Exif or Adobe start is a JPEG.
std::vector<ProbeCase> EveryJpegCases() {
  std::vector<ProbeCase> cases;
  const char kHex[] = "0123456789ABCDEF";
  for (int marker = 0xC0; marker <= 0xCF; ++marker) {
    bool frame = marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    std::string name = std::string("Marker") + kHex[marker / 16] + kHex[marker % 16];
    // A segment of the marker with a frame's fields, then a baseline frame of another size.
    std::string bytes = kJfifStart + Frame(static_cast<std::uint8_t>(marker), 1200, 1600, 1) +
                        Frame(0xC0, 480, 640, 3) + kScanAndEnd;
    cases.push_back(
        {name, bytes, true, frame ? Written{"JPEG", 1600, 1200, " grey ]"} : k640By480Colour});
  }
  std::string tail = kTables + Frame(0xC2, 1200, 1600, 3) + kScanAndEnd;
  cases.push_back({"ExifStart", std::string("\xFF\xD8") + Segment(0xE1, "Exif" + Zeros(30)) + tail,
                   true, Written{"JPEG", 1600, 1200, " color]"}});
  cases.push_back({"AdobeStart", std::string("\xFF\xD8") + Segment(0xEE, "Adobe" + Zeros(7)) + tail,
                   true, Written{"JPEG", 1600, 1200, " color]"}});
  cases.push_back(
      {"OtherAppStart", std::string("\xFF\xD8") + Segment(0xE2, Zeros(30)) + tail, false, {}});
  cases.push_back(
      {"ExifCutShort", std::string("\xFF\xD8\xFF\xE1\x00\x10", 6) + "Exif" + Zeros(1), true, kSizeUnknown});
  return cases;
}

class EveryJpegProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(EveryJpegProbeTest, Case) {
  SetEveryJpeg(true);
  RunProbeCase(ProbeJpeg, GetParam());
  SetEveryJpeg(false);
}

INSTANTIATE_TEST_SUITE_P(Image, EveryJpegProbeTest, ::testing::ValuesIn(EveryJpegCases()),
                         CaseName);

// How many read calls this process has made so far, as the host counts them.
std::optional<std::uint64_t> ReadCalls() {
#ifdef _WIN32
  IO_COUNTERS counters{};
  if (!GetProcessIoCounters(GetCurrentProcess(), &counters)) return std::nullopt;
  return counters.ReadOperationCount;
#else
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return std::nullopt;
#endif
}

// Whether the host's counter moves with this process's reads at all: ten reads of a file
// through the program's own byte file, past the first 4 KiB that an open reads at once, must
// show as ten at least.
bool ReadCallsAreCounted(const TempDir& dir) {
  std::string path = dir.Write("counted.bin", std::string(8192, 'x'));
  std::optional<std::uint64_t> before = ReadCalls();
  if (!before) return false;
  ByteFile file;
  file.Open(DosPath(path));
  file.Seek(4096);
  char byte = 0;
  for (int i = 0; i < 10; ++i) file.Read(&byte, 1);
  file.Close();
  IoResult();
  std::optional<std::uint64_t> after = ReadCalls();
  return after && *after >= *before + 10;
}

// A file of zeros is walked two bytes at a time, half a million steps for a MiB; through the
// reader's buffer that costs one read call per buffer's worth of the file, not one per step.
TEST(JpegWalkTest, StepsAreServedFromOneBufferedRead) {
  TempDir dir;
  if (!ReadCallsAreCounted(dir)) {
    GTEST_SKIP() << "this host counts no read calls per process (no /proc/self/io, or a "
                    "GetProcessIoCounters that Wine leaves at zero)";
  }
  constexpr std::size_t kZeros = 1024 * 1024;
  std::string path =
      dir.Write("zeros.jpg", kJfifStart + Zeros(kZeros) + Be16(2) + Frame(0xC0, 480, 640, 3));
  CurrentImageSummary() = SentinelSummary();
  std::uint64_t before = ReadCalls().value();
  EXPECT_TRUE(ProbeJpeg(DosPath(path)));
  std::uint64_t calls = ReadCalls().value() - before;
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(CurrentImageSummary().width, 640);
  EXPECT_EQ(CurrentImageSummary().height, 480);
  // The start, one read per buffer of the walk, the end of the file, and the counter's own
  // reads of /proc/self/io.
  EXPECT_LE(calls, kZeros / ForwardReader::kWindowSize + 8) << "read calls for one probe";
}

// Past 4 GiB, a chain of the longest segments still leads to the frame: the walk's positions
// are 64-bit. The file is sparse (only the segment heads are written), so it takes a block
// of disk per head, some 256 MiB, and no more.
TEST(JpegWalkTest, FramePast4GiBIsFound) {
#ifdef _WIN32
  GTEST_SKIP() << "under Wine the 65,537 writes and 65,536 seeks and reads of this file pass "
                  "through Wine's file layer and take over a minute; the walk is the same "
                  "code on every host, and the Linux builds run this";
#endif
  TempDir dir;
  std::string path = dir / "huge.jpg";
  constexpr std::int64_t kStep = 2 + 65535;  // a head's marker and the longest length
  constexpr std::int64_t kFirstHead = 20;
  constexpr std::int64_t k4GiB = std::int64_t{1} << 32;
  constexpr std::int64_t kHeads = (k4GiB - kFirstHead) / kStep + 1;
  constexpr std::int64_t kFrame = kFirstHead + kHeads * kStep;
  static_assert(kFrame > k4GiB);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(kJfifStart.data(), static_cast<std::streamsize>(kJfifStart.size()));
    const std::string head = "\xFF\xE1" + Be16(65535);
    for (std::int64_t i = 0; i < kHeads; ++i) {
      out.seekp(kFirstHead + i * kStep);
      out.write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    const std::string frame = Frame(0xC0, 480, 640, 3);
    out.seekp(kFrame);
    out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
    out.close();
    ASSERT_TRUE(out) << "cannot write the sparse file " << path;
  }
  ASSERT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kFrame + 19));
  CurrentImageSummary() = SentinelSummary();
  EXPECT_TRUE(ProbeJpeg(DosPath(path)));
  EXPECT_EQ(IoResult(), 0);
  ImageSummary expected = SentinelSummary();
  expected.type_text = "JPEG";
  expected.width = 640;
  expected.height = 480;
  expected.colour_text = " color]";
  ExpectSummary(CurrentImageSummary(), expected);
}

}  // namespace
}  // namespace tenvo::testing
