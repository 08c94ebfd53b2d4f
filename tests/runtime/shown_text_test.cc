/*
 * Compares ShownText's result byte for byte with a table: bytes below 0x20 and 0x7F become one
 * underscore each, so CR LF gives two, while blank to tilde and the high bytes pass through.
 */
#include "runtime/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tenvo {
namespace {

TEST(ShownTextTest, ControlBytesAreShownAsUnderscores) {
  using namespace std::string_literals;
  struct Case {
    // A std::string rather than a const char*, so the case with an embedded NUL keeps the text
    // behind it.
    std::string text;
    std::string shown;
  } cases[] = {
      {"FILE.ZIP", "FILE.ZIP"},
      {"NICE.TXT\r\nFREEWARE.ZIP 31337", "NICE.TXT__FREEWARE.ZIP 31337"},
      {"\x1B[2J\x1B]0;owned\x07.TXT", "_[2J_]0;owned_.TXT"},
      {"A\x1A"
       "B\x7F"
       "C\0D\tE"s,
       "A_B_C_D_E"},
      {"\x1F \x20~\x7E", "_  ~~"},                 // 0x1F goes, blank and tilde stay
      {"\x80\xC4\xFF\xC3(", "\x80\xC4\xFF\xC3("},  // code page bytes stay
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(Str255(c.text)).ToStd(), c.shown) << c.text;
  }
  // The capacity is kept.
  ShortString<12> name = std::string(12, '\x01');
  EXPECT_EQ(ShownText(name).ToStd(), std::string(12, '_'));
}

}  // namespace
}  // namespace tenvo
