// SauceLines=yes end to end: an art file that ends in a SAUCE record gets its line, cut to the
// listing's width; an image keeps its image line; without the line, no description as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/image/image_fixtures.h"

namespace tenvo::testing {
namespace {

// A SAUCE record written byte for byte, with a comment block before it.
std::string WithSauce(const std::string& art, const std::string& title, const std::string& author,
                      const std::string& group) {
  auto field = [](std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
  };
  std::string record = "SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20) +
                       "20270101" + std::string(4, '\0') + "\x01\x01" + std::string(8, '\0') +
                       "\x01" + std::string(23, '\0');
  return art + "\x1A" + "COMNT" + field("A comment", 64) + record;
}

TEST(SauceLinesE2eTest, ArtFilesGetTheirLineWithTheSettingNoneWithout) {
  const std::string art = "\x1B[1;33m\xDB\xDB\xB2\xB1 Sunset\r\n";
  struct Case {
    std::string name;
    std::string bytes;
    std::string kind;  // with the shipped lines; empty: none
    std::string shipped;
  } cases[] = {
      {"SUNSET.ANS", WithSauce(art, "Sunset", "Painter", "ACiD"), "SAUCE",
       "Sunset - Painter/ACiD\r\n"},
      {"LONG.ANS", WithSauce(art, std::string(35, 'T'), "Painter", "ACiD"), "SAUCE",
       std::string(35, 'T') + " - Painter/\r\n"},
      {"PLAIN.ANS", art, "", "No description available.\r\n"},
      {"PIC.GIF", WithSauce(SampleGif(false), "Picture", "Painter", ""), "GIF89a",
       "GIF89a [   4    2    4 ]        \r\n"},
  };
  for (const Case& c : cases) {
    for (bool with : {true, false}) {
      Area area;
      std::string path = area.Add(c.name, c.bytes);
      RunResult r = area.Run(area.Program("tenvo", with ? ShippedConfig() : "InProcess=yes\r\n"));
      bool image = c.kind == "GIF89a";
      std::string kind = with || image ? c.kind : "";
      std::string text = with || image ? c.shipped : "No description available.\r\n";
      EXPECT_EQ(r.out,
                OneFileConsole(ProcessingLine(path) +
                               (kind.empty() ? NoDescriptionLine(path) : KindLine(kind) + kAdding)))
          << c.name << " " << with;
      EXPECT_EQ(area.Listing(), kListingHeader + Prefix(c.name, c.bytes.size()) + text)
          << c.name << " " << with;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.exit_code, 0);
    }
  }
}

}  // namespace
}  // namespace tenvo::testing
