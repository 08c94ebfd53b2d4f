#include "listing/ansi_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tenvo::testing {
namespace {

std::string Sauce(int comments) {
  std::string record = "SAUCE00" + std::string("Title") + std::string(128 - 12, ' ');
  record[104] = static_cast<char>(comments);
  return record;
}

TEST(AnsiTextTest, EscapesGoCursorForwardIsBlanksSauceAndCtrlZCut) {
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
    std::string text;
  } cases[] = {
      {"colours", "\x1B[0;1;33mGOLD\x1B[0m box\r\n", true, "GOLD box\r\n"},
      {"forward", "A\x1B[5CB\x1B[CC\x1B[0CD", true, "A     B C D"},
      {"forward bounded", "A\x1B[99999CB", true, "A" + std::string(255, ' ') + "B"},
      {"forward with two numbers is no blank", "A\x1B[1;2CB", true, "AB"},
      {"cursor up, save, clear", "\x1B[2A\x1B[s\x1B[2JText\x1B[u", true, "Text"},
      {"private mode", "\x1B[?7hWrap", true, "Wrap"},
      {"two-byte escape",
       "\x1B"
       "7Saved\x1B"
       "8",
       true, "Saved"},
      {"cut short", "Text\x1B[1;3", true, "Text"},
      {"lone escape at the end", "Text\x1B", true, "Text"},
      {"CP437 kept", "\xC9\xCD\xBB \xB0\xB1\xB2", true, "\xC9\xCD\xBB \xB0\xB1\xB2"},
      {"Ctrl-Z ends it", "Shown\r\n\x1AHidden", true, "Shown\r\n"},
      {"SAUCE cut", "Art\r\n" + Sauce(0), true, "Art\r\n"},
      {"SAUCE and comments cut", "Art\r\nCOMNT" + std::string(128, 'c') + Sauce(2), true,
       "Art\r\n"},
      {"SAUCE of a part is text", "Art " + Sauce(0), false, "Art " + Sauce(0)},
      {"no SAUCE: a short file", "SAUCE00", true, "SAUCE00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlainTextOfAnsi(c.bytes, c.whole), c.text) << c.name;
  }
}

TEST(AnsiTextTest, CursorMovesCannotMakeMoreThanTheBound) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "\x1B[255C";
  EXPECT_EQ(PlainTextOfAnsi(bytes, true).size(), kLargestAnsiText);
}

}  // namespace
}  // namespace tenvo::testing
