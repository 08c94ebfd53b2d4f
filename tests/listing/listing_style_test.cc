#include "listing/listing_style.h"

#include <gtest/gtest.h>

#include "archive/extractor_table.h"
#include "config/config_file.h"
#include "tests/support/temp_dir.h"

namespace tenvo {
namespace {

using testing::DosForm;
using testing::TempDir;

// Every load of the configuration starts from the classic listing, so a file without style
// lines gives it whatever an earlier file said; style lines leave the extractor table alone.
TEST(ListingStyleTest, EachLoadStartsFromTheClassicStyle) {
  TempDir dir;
  std::string styled =
      dir.Write("styled.cfg",
                "ListColumns=downloads\r\nListContinuation=indent34\r\nListHeader=no\r\n"
                "ListNames=host\r\nListLineEnds=lf\r\n");
  LoadConfigurationFrom(Str255(DosForm(styled)));
  const ListingStyle& style = CurrentListingStyle();
  EXPECT_EQ(style.columns, ColumnStyle::kDownloads);
  EXPECT_EQ(style.continuation, ContinuationStyle::kIndent34);
  EXPECT_FALSE(style.header);
  EXPECT_EQ(style.names, NameStyle::kHost);
  EXPECT_TRUE(style.lf_line_ends);
  EXPECT_EQ(ExtractorCommand(ArchiveFamily::kZip).ToStd(), "pkunzip -# -o");

  std::string plain = dir.Write("plain.cfg", "unZIP=unzip -o -j -C -qq\r\n");
  LoadConfigurationFrom(Str255(DosForm(plain)));
  EXPECT_EQ(style.columns, ColumnStyle::kClassic);
  EXPECT_EQ(style.continuation, ContinuationStyle::kClassic);
  EXPECT_TRUE(style.header);
  EXPECT_EQ(style.names, NameStyle::kUpper);
  EXPECT_FALSE(style.lf_line_ends);
  EXPECT_EQ(ExtractorCommand(ArchiveFamily::kZip).ToStd(), "unzip -o -j -C -qq");
}

// Each value of the two later settings, in any letter case; a line whose key is none of the
// settings is left to the other readers.
TEST(ListingStyleTest, ColumnsAndLineEndsTakeTheirValues) {
  struct Case {
    const char* key;
    const char* value;
    ColumnStyle columns;
    bool lf;
  } cases[] = {
      {"listcolumns", "name", ColumnStyle::kName, false},
      {"listcolumns", "DownLoads", ColumnStyle::kDownloads, false},
      {"listcolumns", "CLASSIC", ColumnStyle::kClassic, false},
      {"listlineends", "LF", ColumnStyle::kClassic, true},
      {"listlineends", "crlf", ColumnStyle::kClassic, false},
  };
  for (const Case& c : cases) {
    ResetListingStyle();
    EXPECT_TRUE(ApplyListingStyleLine("TENVO.CFG", c.key, c.value)) << c.key << c.value;
    EXPECT_EQ(CurrentListingStyle().columns, c.columns) << c.key << c.value;
    EXPECT_EQ(CurrentListingStyle().lf_line_ends, c.lf) << c.key << c.value;
  }
  EXPECT_FALSE(ApplyListingStyleLine("TENVO.CFG", "listcolumn", "name"));
  EXPECT_EQ(TextIndent(ColumnStyle::kName), 13);
  EXPECT_EQ(TextIndent(ColumnStyle::kDownloads), 33);
  ResetListingStyle();
}

}  // namespace
}  // namespace tenvo
