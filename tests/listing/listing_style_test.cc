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
      dir.Write("styled.cfg", "ListContinuation=indent34\r\nListHeader=no\r\nListNames=host\r\n");
  LoadConfigurationFrom(Str255(DosForm(styled)));
  const ListingStyle& style = CurrentListingStyle();
  EXPECT_EQ(style.continuation, ContinuationStyle::kIndent34);
  EXPECT_FALSE(style.header);
  EXPECT_EQ(style.names, NameStyle::kHost);
  EXPECT_EQ(ExtractorCommand(ArchiveFamily::kZip).ToStd(), "pkunzip -# -o");

  std::string plain = dir.Write("plain.cfg", "unZIP=unzip -o -j -C -qq\r\n");
  LoadConfigurationFrom(Str255(DosForm(plain)));
  EXPECT_EQ(style.continuation, ContinuationStyle::kClassic);
  EXPECT_TRUE(style.header);
  EXPECT_EQ(style.names, NameStyle::kUpper);
  EXPECT_EQ(ExtractorCommand(ArchiveFamily::kZip).ToStd(), "unzip -o -j -C -qq");
}

}  // namespace
}  // namespace tenvo
