#include "listing/entry_prefix.h"

#include <gtest/gtest.h>

#include "base/io_error.h"
#include "listing/listing_style.h"
#include "tests/support/temp_dir.h"

namespace tenvo {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::TypedForm;

std::uint16_t PackedDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

std::string PrefixOf(const char* name, std::int64_t size, std::uint16_t date,
                     const char* host_name = "") {
  TempDir dir;
  TextFile listing;
  listing.Assign(Str255(TypedForm(dir / "files.bbs")));
  listing.Rewrite();
  FileEntry entry;
  entry.name = name;
  entry.host_name = host_name;
  entry.size = size;
  entry.date = date;
  entry.time = 0xBF7D;  // 23:59:58: the time is never shown
  WriteEntryPrefix(listing, entry);
  listing.Close();
  EXPECT_EQ(IoResult(), 0);
  return ReadFileBytes(dir / "files.bbs");
}

TEST(EntryPrefixTest, Columns) {
  struct Case {
    const char* name;
    std::int64_t size;
    std::uint16_t date;
    const char* prefix;
  } cases[] = {
      // Name padded to 12, size right-aligned in 9, two blanks, MM-DD-YY, two blanks.
      {"FOO.ZIP", 12345, PackedDate(1995, 3, 14),
       "FOO.ZIP     "
       "    12345"
       "  03-14-95  "},
      {"PIC.GIF", 123456, PackedDate(2001, 11, 2),
       "PIC.GIF     "
       "   123456"
       "  11-02-01  "},
      {"EMPTY", 0, PackedDate(2000, 1, 1),
       "EMPTY       "
       "        0"
       "  01-01-00  "},
      {"TWELVE12.ZIP", 123456789, PackedDate(1980, 1, 1), "TWELVE12.ZIP123456789  01-01-80  "},
      {"BIG.ISO", 1234567890, PackedDate(2107, 12, 31), "BIG.ISO     1234567890  12-31-07  "},
      {"HUGE.IMG", 4294967296, PackedDate(2026, 12, 22), "HUGE.IMG    4294967296  12-22-26  "},
      {"LONG_NAME.V2.ZIP", 5, PackedDate(1999, 9, 9), "LONG_NAME.V2.ZIP        5  09-09-99  "},
  };
  for (const Case& c : cases) EXPECT_EQ(PrefixOf(c.name, c.size, c.date), c.prefix) << c.name;
  EXPECT_EQ(std::string(PrefixOf("FOO.ZIP", 1, PackedDate(1995, 3, 14))).size(),
            static_cast<std::size_t>(kDescriptionIndent));
}

// The host's spelling takes the DOS name's place, in the same 12 columns; a host layer that
// gives none leaves the DOS name.
TEST(EntryPrefixTest, HostNames) {
  std::uint16_t date = PackedDate(1995, 3, 14);
  EXPECT_EQ(PrefixOf("TOOL.ZIP", 5, date, "Tool.Zip"), "TOOL.ZIP            5  03-14-95  ");
  ApplyListingStyleLine("TENVO.CFG", "listnames", "host");
  EXPECT_EQ(PrefixOf("TOOL.ZIP", 5, date, "Tool.Zip"), "Tool.Zip            5  03-14-95  ");
  EXPECT_EQ(PrefixOf("LONG_NAME.V2.ZIP", 5, date, "long_name.v2.zip"),
            "long_name.v2.zip        5  03-14-95  ");
  EXPECT_EQ(PrefixOf("TOOL.ZIP", 5, date, ""), "TOOL.ZIP            5  03-14-95  ");
  ResetListingStyle();
}

// Without size and date: the name in 12 columns and the text from column 14, or the name, a
// download count and the text from column 34. A longer name moves the text right and keeps
// one blank, or two after the count; no date is shown, so none can be misread.
TEST(EntryPrefixTest, ColumnsWithoutSizeAndDate) {
  struct Case {
    const char* columns;
    const char* name;
    std::string prefix;
  } cases[] = {
      {"name", "FOO.ZIP", "FOO.ZIP      "},
      {"name", "TWELVE12.ZIP", "TWELVE12.ZIP "},
      {"name", "LONG_NAME.V2.ZIP", "LONG_NAME.V2.ZIP "},
      {"downloads", "FOO.ZIP", "FOO.ZIP       [0]" + std::string(16, ' ')},
      {"downloads", "TWELVE12.ZIP", "TWELVE12.ZIP  [0]" + std::string(16, ' ')},
      {"downloads", "A_NAME_OF_25_CHARACTERS.Z", "A_NAME_OF_25_CHARACTERS.Z  [0]   "},
      {"downloads", "A_NAME_OF_26_CHARACTERS.ZI", "A_NAME_OF_26_CHARACTERS.ZI  [0]  "},
      {"downloads", "A_NAME_OF_27_CHARACTERS.ZIP", "A_NAME_OF_27_CHARACTERS.ZIP  [0]  "},
  };
  for (const Case& c : cases) {
    ApplyListingStyleLine("TENVO.CFG", "listcolumns", c.columns);
    for (std::uint16_t date : {PackedDate(1980, 1, 1), PackedDate(2026, 12, 25)}) {
      EXPECT_EQ(PrefixOf(c.name, 1234567890, date), c.prefix) << c.columns << " " << c.name;
    }
  }
  ApplyListingStyleLine("TENVO.CFG", "listnames", "host");
  EXPECT_EQ(PrefixOf("TOOL.ZIP", 5, PackedDate(1995, 3, 14), "Tool.Zip"),
            "Tool.Zip      [0]" + std::string(16, ' '));
  ResetListingStyle();
}

// The header over the shorter columns names the name and the description, its heading and
// rule from the text's column.
TEST(EntryPrefixTest, HeaderOfTheShorterColumns) {
  struct Case {
    const char* columns;
    std::string header;
  } cases[] = {
      {"classic", std::string(kListingHeader1) + "\r\n" + kListingHeader2 + "\r\n"},
      {"name", "Filename     Description of File Contents\r\n============ " + std::string(45, '=') +
                   "\r\n"},
      {"downloads", "Filename" + std::string(25, ' ') + "Description of File Contents\r\n" +
                        std::string(12, '=') + std::string(21, ' ') + std::string(45, '=') +
                        "\r\n"},
  };
  for (const Case& c : cases) {
    ApplyListingStyleLine("TENVO.CFG", "listcolumns", c.columns);
    TempDir dir;
    TextFile listing;
    listing.Assign(Str255(TypedForm(dir / "files.bbs")));
    listing.Rewrite();
    WriteListingHeader(listing);
    listing.Close();
    EXPECT_EQ(ReadFileBytes(dir / "files.bbs"), c.header) << c.columns;
  }
  ResetListingStyle();
}

TEST(EntryPrefixTest, HeaderColumnsMatchTheEntries) {
  std::string h1 = kListingHeader1, h2 = kListingHeader2;
  EXPECT_EQ(h1.find("Size"), 15u);
  EXPECT_EQ(h1.find("Date"), 25u);
  EXPECT_EQ(h1.find("Description"), 33u);
  EXPECT_EQ(h2.size(), 78u);
  EXPECT_EQ(h2.substr(0, 12), std::string(12, '='));
  EXPECT_EQ(h2.substr(13, 8), std::string(8, '='));
  EXPECT_EQ(h2.substr(23, 8), std::string(8, '='));
  EXPECT_EQ(h2.substr(33), std::string(45, '='));
}

}  // namespace
}  // namespace tenvo
