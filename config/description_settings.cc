#include "config/description_settings.h"

#include <array>
#include <string_view>

#include "archive/description_names.h"
#include "base/stop.h"
#include "image/image_settings.h"
#include "listing/sauce_line.h"
#include "runtime/text_helpers.h"

namespace tenvo {
namespace {

struct Choice {
  std::string_view value;  // matched without regard to letter case
  void (*apply)();
};

struct Setting {
  std::string_view key;     // as the documentation spells it; matched without regard to case
  std::string_view values;  // for the message about a value it does not know
  std::array<Choice, 2> choices;
};

// Every setting's first value is the built-in one.
constexpr std::array<Setting, 3> kSettings = {{
    {"ImageLines",
     "classic or all",
     {{{"classic", [] { SetEveryJpeg(false); }}, {"all", [] { SetEveryJpeg(true); }}}}},
    {"DescriptionsInFolders",
     "no or yes",
     {{{"no", [] { SetDescriptionsInFolders(false); }},
       {"yes", [] { SetDescriptionsInFolders(true); }}}}},
    {"SauceLines",
     "no or yes",
     {{{"no", [] { SetSauceLines(false); }}, {"yes", [] { SetSauceLines(true); }}}}},
}};

[[noreturn]] void StopForValue(const Str255& config_path, std::string_view key,
                               std::string_view values, const Str80& value) {
  // The file's path comes last: a very deep one may be cut at the line's 255 characters.
  StopWithReason(kExitIoCheck, Str255("Unknown setting ") + key + "=" + value + " (" + key +
                                   " takes " + values + ") in " + config_path);
}

}  // namespace

void ResetDescriptionSettings() {
  for (const Setting& setting : kSettings) setting.choices[0].apply();
  ResetDescriptionFiles();
}

bool ApplyDescriptionSetting(const Str255& config_path, const Str80& key, const Str80& value) {
  if (key == "descriptionfiles") {
    if (!SetDescriptionFiles(value.View())) {
      StopForValue(config_path, "DescriptionFiles",
                   "FILE_ID.DIZ, DESC.SDI and FILE_ID.ANS, each at most once", value);
    }
    return true;
  }
  for (const Setting& setting : kSettings) {
    if (!(key == LowerCase(Str255(setting.key)))) continue;
    Str255 lowered = LowerCase(Str255(value));
    for (const Choice& choice : setting.choices) {
      if (lowered == LowerCase(Str255(choice.value))) {
        choice.apply();
        return true;
      }
    }
    StopForValue(config_path, setting.key, setting.values, value);
  }
  return false;
}

}  // namespace tenvo
