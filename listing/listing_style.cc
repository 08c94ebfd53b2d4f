#include "listing/listing_style.h"

#include <array>
#include <string_view>

#include "base/stop.h"
#include "runtime/text_helpers.h"

namespace tenvo {
namespace {

ListingStyle style;

struct Choice {
  std::string_view value;  // matched without regard to letter case
  void (*apply)(ListingStyle&);
};

struct Setting {
  std::string_view key;     // as the documentation spells it; matched without regard to case
  std::string_view values;  // for the message about a value it does not know
  std::array<Choice, 3> choices;
};

// Every setting's first value is the default.
constexpr std::array<Setting, 6> kSettings = {{
    {"ListColumns",
     "classic, name or downloads",
     {{{"classic", [](ListingStyle& s) { s.columns = ColumnStyle::kClassic; }},
       {"name", [](ListingStyle& s) { s.columns = ColumnStyle::kName; }},
       {"downloads", [](ListingStyle& s) { s.columns = ColumnStyle::kDownloads; }}}}},
    {"ListContinuation",
     "classic, bar or indent34",
     {{{"classic", [](ListingStyle& s) { s.continuation = ContinuationStyle::kClassic; }},
       {"bar", [](ListingStyle& s) { s.continuation = ContinuationStyle::kBar; }},
       {"indent34", [](ListingStyle& s) { s.continuation = ContinuationStyle::kIndent34; }}}}},
    {"ListHeader",
     "yes or no",
     {{{"yes", [](ListingStyle& s) { s.header = true; }},
       {"no", [](ListingStyle& s) { s.header = false; }},
       {}}}},
    {"ListNames",
     "upper or host",
     {{{"upper", [](ListingStyle& s) { s.names = NameStyle::kUpper; }},
       {"host", [](ListingStyle& s) { s.names = NameStyle::kHost; }},
       {}}}},
    {"ListLineEnds",
     "crlf or lf",
     {{{"crlf", [](ListingStyle& s) { s.lf_line_ends = false; }},
       {"lf", [](ListingStyle& s) { s.lf_line_ends = true; }},
       {}}}},
    {"ListOrder",
     "name or directory",
     {{{"name", [](ListingStyle& s) { s.directory_order = false; }},
       {"directory", [](ListingStyle& s) { s.directory_order = true; }},
       {}}}},
}};

}  // namespace

const ListingStyle& CurrentListingStyle() {
  return style;
}

std::uint8_t TextIndent(ColumnStyle columns) {
  return columns == ColumnStyle::kName ? 13 : 33;
}

void ResetListingStyle() {
  style = ListingStyle();
}

bool ApplyListingStyleLine(const Str255& config_path, const Str80& key, const Str80& value) {
  for (const Setting& setting : kSettings) {
    if (!(key == LowerCase(Str255(setting.key)))) continue;
    Str255 lowered = LowerCase(Str255(value));
    for (const Choice& choice : setting.choices) {
      if (!choice.value.empty() && lowered == LowerCase(Str255(choice.value))) {
        choice.apply(style);
        return true;
      }
    }
    // A setting the sysop meant but mistyped must not quietly give another listing.
    // The file's path comes last: a very deep one may be cut at the line's 255 characters.
    StopWithReason(kExitIoCheck, Str255("Unknown listing style ") + setting.key + "=" + value +
                                     " (" + setting.key + " takes " + setting.values + ") in " +
                                     config_path);
  }
  return false;
}

}  // namespace tenvo
