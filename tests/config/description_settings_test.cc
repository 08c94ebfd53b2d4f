// The lines that widen what gets a description: off without them, on in both shipped files.
#include "config/description_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/description_names.h"
#include "config/config_file.h"
#include "image/image_settings.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

struct Settings {
  bool every_jpeg;
  bool in_folders;
  bool operator==(const Settings&) const = default;
};

Settings Current() {
  return {EveryJpeg(), DescriptionsInFolders()};
}

Settings LoadBytes(const std::string& bytes) {
  TempDir dir;
  LoadConfigurationFrom(Str255(DosForm(dir.Write("tenvo.cfg", bytes))));
  return Current();
}

constexpr Settings kOff{false, false};
constexpr Settings kOn{true, true};

TEST(DescriptionSettingsTest, OffWithoutTheirLinesOnInBothShippedFiles) {
  EXPECT_EQ(LoadBytes("unZIP=unzip -o\r\nInProcess=yes\r\n"), kOff);
  for (const char* shipped : {"/config/tenvo.cfg", "/packaging/windows/tenvo.cfg"}) {
    EXPECT_EQ(LoadBytes(ReadFileBytes(std::string(TENVO_SOURCE_DIR) + shipped)), kOn) << shipped;
  }
  EXPECT_EQ(LoadBytes(" imagelines = ALL \r\nDESCRIPTIONSINFOLDERS=Yes\r\n"), kOn)
      << "keys and values in any case";
  EXPECT_EQ(LoadBytes("ImageLines=all\r\nImageLines=classic\r\n"), kOff) << "the last line wins";
  LoadBytes("");
}

}  // namespace
}  // namespace tenvo::testing
