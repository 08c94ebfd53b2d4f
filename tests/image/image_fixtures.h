// Byte-exact image fixtures for the probe tests, and the checks every probe case shares.
#ifndef TENVO_TESTS_IMAGE_IMAGE_FIXTURES_H_
#define TENVO_TESTS_IMAGE_IMAGE_FIXTURES_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/io_error.h"
#include "base/short_string.h"
#include "image/image_summary.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {

inline std::string Le16(std::uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
inline std::string Le32(std::uint32_t v) {
  return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
}
inline std::string Be16(std::uint16_t v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}
inline std::string Be32(std::uint32_t v) {
  return Be16(static_cast<std::uint16_t>(v >> 16)) + Be16(static_cast<std::uint16_t>(v & 0xFFFF));
}
inline std::string Byte(unsigned v) {
  return std::string(1, static_cast<char>(v));
}
inline std::string Zeros(std::size_t n) {
  return std::string(n, '\0');
}
// The text padded with zero bytes up to offset, then the tail.
inline std::string At(std::string text, std::size_t offset, std::string_view tail) {
  text.resize(offset, '\0');
  text += tail;
  return text;
}

// One small, well-formed file of each kind, for the chain and the program as a whole.
// A 4 x 2 GIF89a with a 4-colour table; with the GIFLITE application block right after it.
inline std::string SampleGif(bool lite) {
  std::string gif =
      std::string("GIF89a") + Le16(4) + Le16(2) + Byte(0x81) + Zeros(2) + std::string(12, '\x7F');
  if (lite) gif += std::string("\x21\xFF\x0B") + "GIFLITE1.0" + Zeros(1) + Byte(0);
  return gif + "\x2C" + Zeros(4) + Le16(4) + Le16(2) + Zeros(1) + "\x02\x02\x4C\x01" + Zeros(1) +
         "\x3B";
}
// A 3-component baseline JFIF frame of 2 x 3 after a quantisation table.
inline std::string SampleJpeg() {
  return std::string("\xFF\xD8\xFF\xE0") + Be16(16) + std::string("JFIF\0\x01\x01", 7) + Zeros(7) +
         "\xFF\xDB" + Be16(67) + Zeros(1) + std::string(64, '\x01') + "\xFF\xC0" + Be16(17) +
         Byte(8) + Be16(3) + Be16(2) + Byte(3) + std::string(9, '\x11') + "\xFF\xDA" + Be16(12) +
         std::string(10, '\x01') + std::string(8, '\x33') + "\xFF\xD9";
}
// An 8-bit bitmap of 5 x 2 using 16 colours.
inline std::string SampleBmp() {
  return std::string("BM") + Le32(54 + 64 + 16) + Zeros(4) + Le32(54 + 64) + Le32(40) + Le32(5) +
         Le32(2) + Le16(1) + Le16(8) + Zeros(16) + Le32(16) + Le32(0) + std::string(64, '\x40') +
         Zeros(16);
}
// The signature and IHDR of a 7 x 6 palette image of depth 8 (the probe reads no further).
inline std::string SamplePng() {
  return std::string("\x89PNG\r\n\x1A\n") + Be32(13) + "IHDR" + Be32(7) + Be32(6) + Byte(8) +
         Byte(3) + Zeros(3) + Zeros(4) + Be32(0) + "IEND" + Zeros(4);
}
// A version 5 header of 1 bit in 4 planes for a window of 0,0 to 9,19.
inline std::string SamplePcx() {
  std::string pcx = Byte(10) + Byte(5) + Byte(1) + Byte(1) + Le16(0) + Le16(0) + Le16(9) +
                    Le16(19) + Le16(72) + Le16(72);
  pcx.resize(65, '\0');
  pcx += Byte(4) + Le16(2) + Le16(1);
  pcx.resize(128, '\0');
  return pcx + std::string(80, '\x00');
}

// The DOS path the program would use for a host file.
inline Str255 DosPath(const std::string& host_path) {
  return Str255(DosForm(host_path));
}

// What a probe that answers yes writes. The lite marker is only the GIF probe's to write.
struct Written {
  std::string type_text;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string colour_text;
  bool lite = false;
};

struct ProbeCase {
  std::string name;
  std::string bytes;
  bool answer = false;
  std::optional<Written> written;  // none: the summary is left exactly as it was
};

// Every case starts from a summary that no probe would write, so a field that a probe touches
// by mistake shows.
inline ImageSummary SentinelSummary() {
  ImageSummary s;
  s.type_text = "untouched";
  s.width = -7;
  s.height = -9;
  s.colour_text = "colour?";
  s.lite_marker = "lite?";
  return s;
}

inline void ExpectSummary(const ImageSummary& actual, const ImageSummary& expected) {
  EXPECT_EQ(actual.type_text.ToStd(), expected.type_text.ToStd());
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_EQ(actual.colour_text.ToStd(), expected.colour_text.ToStd());
  EXPECT_EQ(actual.lite_marker.ToStd(), expected.lite_marker.ToStd());
}

// Writes the case's file, runs the probe on it and checks answer, summary and that nothing is
// left pending.
inline void RunProbeCase(bool (*probe)(const Str255&), const ProbeCase& c) {
  TempDir dir;
  std::string file = dir.Write("image.bin", c.bytes);
  CurrentImageSummary() = SentinelSummary();
  ASSERT_EQ(IoResult(), 0) << "an earlier test left an I/O error pending";
  EXPECT_EQ(probe(DosPath(file)), c.answer);
  EXPECT_EQ(IoResult(), 0) << "the probe left an I/O error pending";
  ImageSummary expected = SentinelSummary();
  if (c.written) {
    expected.type_text = c.written->type_text;
    expected.width = c.written->width;
    expected.height = c.written->height;
    expected.colour_text = c.written->colour_text;
    if (c.written->lite) expected.lite_marker = "(LITE)";
    EXPECT_EQ(c.written->colour_text.size(), 7u) << "a colour text always fills 7 columns";
  }
  ExpectSummary(CurrentImageSummary(), expected);
}

inline std::string CaseName(const ::testing::TestParamInfo<ProbeCase>& info) {
  return info.param.name;
}

}  // namespace tenvo::testing

#endif  // TENVO_TESTS_IMAGE_IMAGE_FIXTURES_H_
