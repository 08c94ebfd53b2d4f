// The lines that widen what gets a description: off without them, on in both shipped files.
#include "config/description_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/description_names.h"
#include "config/config_file.h"
#include "image/image_settings.h"
#include "listing/sauce_line.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

struct Settings {
  bool every_jpeg;
  bool in_folders;
  std::vector<int> order;
  bool sauce;
  bool operator==(const Settings&) const = default;
};

Settings Current() {
  std::vector<int> order;
  for (int k = 0; k < DescriptionFileCount(); ++k) order.push_back(DescriptionFileAt(k));
  return {EveryJpeg(), DescriptionsInFolders(), order, SauceLines()};
}

Settings LoadBytes(const std::string& bytes) {
  TempDir dir;
  LoadConfigurationFrom(Str255(DosForm(dir.Write("tenvo.cfg", bytes))));
  return Current();
}

const Settings kOff{false, false, {0, 1}, false};
const Settings kOn{true, true, {0, 1, 2}, true};

TEST(DescriptionSettingsTest, OffWithoutTheirLinesOnInBothShippedFiles) {
  EXPECT_EQ(LoadBytes("unZIP=unzip -o\r\nInProcess=yes\r\n"), kOff);
  for (const char* shipped : {"/config/tenvo.cfg", "/packaging/windows/tenvo.cfg"}) {
    EXPECT_EQ(LoadBytes(ReadFileBytes(std::string(TENVO_SOURCE_DIR) + shipped)), kOn) << shipped;
  }
  EXPECT_EQ(
      LoadBytes(" imagelines = ALL \r\nDESCRIPTIONSINFOLDERS=Yes\r\n"
                "descriptionfiles=  file_id.diz\tDesc.Sdi  FILE_ID.ans\r\nsaucelines=YES\r\n"),
      kOn)
      << "keys and values in any case";
  EXPECT_EQ(LoadBytes("DescriptionFiles=FILE_ID.ANS FILE_ID.DIZ\r\n").order,
            (std::vector<int>{2, 0}));
  EXPECT_EQ(LoadBytes("DescriptionFiles=DESC.SDI\r\n").order, (std::vector<int>{1}));
  EXPECT_EQ(LoadBytes("ImageLines=all\r\nImageLines=classic\r\n"), kOff) << "the last line wins";
  LoadBytes("");
}

}  // namespace
}  // namespace tenvo::testing
