/*
 * Pins the edges of the small text helpers and of ShortString itself: padding and number
 * formatting only ever add characters, trimming works at the ends alone, and storing into a
 * ShortString silently cuts at its capacity.
 */
#include "runtime/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace tenvo {
namespace {

TEST(TextHelpersTest, TwoDigits) {
  // Two digits is a minimum width, not a limit: 7 gains a zero, while 100 and 65535 keep their
  // digits.
  struct Case {
    std::uint16_t number;
    const char* text;
  } cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {12, "12"}, {100, "100"},
               {1995, "1995"}, {65535, "65535"}};
  for (const Case& c : cases) EXPECT_EQ(TwoDigits(c.number), c.text) << c.number;
}

TEST(TextHelpersTest, LowerCaseTouchesOnlyAsciiCapitals) {
  EXPECT_EQ(LowerCase("UnZIP 0-9 _.[]@\xC4\xE9"), "unzip 0-9 _.[]@\xC4\xE9");
}

TEST(TextHelpersTest, PaddingNeverCuts) {
  EXPECT_EQ(PadRight("LONGNAME.ZIP1", 12), "LONGNAME.ZIP1");
  EXPECT_EQ(PadRight("", 33), std::string(33, ' '));
  EXPECT_EQ(PadRight("ABC", 0), "ABC");
  EXPECT_EQ(PadRight("A.ZIP", 12), "A.ZIP       ");
  EXPECT_EQ(PadLeft("16m", 5), "  16m");
  EXPECT_EQ(PadLeft("123456", 5), "123456");
  EXPECT_EQ(PadRight(Str255(std::string(250, 'x')), 255).Length(), 255u);
}

TEST(TextHelpersTest, TrimmingRemovesOnlyNulTabAndSpace) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the string; a plain literal would end there and leave the
  // blanks after it untested.
  EXPECT_EQ(TrimBoth(" \t\0 \t"s), "");
  EXPECT_EQ(TrimBoth("\0 a b \t"s), "a b");
  EXPECT_EQ(TrimBoth("\r x \f"), "\r x \f");
  EXPECT_EQ(TrimBoth("\x1A"), "\x1A");
  EXPECT_EQ(TrimLeft("  a  "), "a  ");
  EXPECT_EQ(TrimRight("  a  "), "  a");
}

TEST(ShortStringTest, CapacityCutsEveryStore) {
  Str8 kind = "ABCDEFGHIJ";
  EXPECT_EQ(kind, "ABCDEFGH");
  Str4 ext = Str255(".TEXT");
  EXPECT_EQ(ext, ".TEX");
  // 200 and 100 characters make 300, of which the first 255 stay.
  Str255 joined = Str255(std::string(200, 'a')) + Str255(std::string(100, 'b'));
  EXPECT_EQ(joined.Length(), 255u);
  Str12 name = "FOO.ZIP";
  // Appending cuts too: 7 and 7 characters make 14, so the last two are dropped.
  name += "_LONGER";
  EXPECT_EQ(name, "FOO.ZIP_LONG");
  EXPECT_FALSE(Str8("a") == "A");  // case-sensitive
}

}  // namespace
}  // namespace tenvo
