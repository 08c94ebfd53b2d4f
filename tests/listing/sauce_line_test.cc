#include "listing/sauce_line.h"

#include <gtest/gtest.h>

#include <string>

#include "base/io_error.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// A SAUCE record byte for byte: ID and version, title (35), author (20), group (20), date (8),
// file size (4), data type, file type, four type infos (2 each), comment count, flags, font (22).
std::string Sauce(const std::string& title, const std::string& author, const std::string& group,
                  char pad = ' ') {
  auto field = [pad](std::string text, std::size_t length) {
    text.resize(length, pad);
    return text;
  };
  std::string record = "SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20) +
                       "20270101" + std::string(4, '\0') + "\x01\x01" + std::string(8, '\0') +
                       std::string(2, '\0') + std::string(22, '\0');
  EXPECT_EQ(record.size(), 128u);
  return record;
}

TEST(SauceLineTest, TitleAuthorAndGroupWhatIsBlankLeftOut) {
  const std::string art = "\x1B[1;33m\xDB\xDB\xB2\xB1\r\n\x1A";
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
    std::string line;
  } cases[] = {
      {"all three", art + Sauce("Sunset", "Painter", "ACiD"), true, "Sunset - Painter/ACiD"},
      {"padded with NULs", art + Sauce("Sunset", "Painter", "ACiD", '\0'), true,
       "Sunset - Painter/ACiD"},
      {"no group", art + Sauce("Sunset", "Painter", ""), true, "Sunset - Painter"},
      {"no author", art + Sauce("Sunset", "", "ACiD"), true, "Sunset - ACiD"},
      {"no title", art + Sauce("", "Painter", "ACiD"), true, "Painter/ACiD"},
      {"title alone", art + Sauce("  Sunset  ", "", ""), true, "Sunset"},
      {"CP437 kept, control bytes as _", art + Sauce("\x84" "ber\x07" "Art", "", ""), true,
       "\x84"
       "ber_Art"},
      {"cut to the width", art + Sauce(std::string(35, 'T'), std::string(20, 'A'), "G"), true,
       std::string(35, 'T') + " - " + std::string(8, 'A')},
      {"the record alone", Sauce("Only", "", ""), true, "Only"},
      {"all blank", art + Sauce("", "", ""), false, ""},
      {"not at the very end", art + Sauce("Sunset", "", "") + "\r\n", false, ""},
      {"another version", art + "SAUCE01" + Sauce("Sunset", "", "").substr(7), false, ""},
      {"shorter than a record", "SAUCE00Sunset", false, ""},
      {"no record", art, false, ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.Write("art.ans", c.bytes);
    Str255 line("untouched");
    EXPECT_EQ(ReadSauceLine(DosPath(path), 46, line), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(line.ToStd(), c.line) << c.name;
    }
    EXPECT_EQ(IoResult(), 0) << c.name;
  }
  Str255 none;
  EXPECT_FALSE(ReadSauceLine(DosPath(dir / "missing.ans"), 46, none));
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace tenvo::testing
