// How the listing is laid out beyond its fixed columns: where a description's further lines
// start, whether a new listing gets its two header lines, and how names are spelt. The
// configuration file may choose them; without such lines the listing is the classic one.
#ifndef TENVO_LISTING_LISTING_STYLE_H_
#define TENVO_LISTING_LISTING_STYLE_H_

#include "base/short_string.h"

namespace tenvo {

enum class ContinuationStyle {
  kClassic,   // 33 blanks: the text starts in column 34
  kBar,       // 31 blanks, "|" and a blank: the text still starts in column 34
  kIndent34,  // 34 blanks: the text starts in column 35
};

enum class NameStyle {
  kUpper,  // the DOS name, a-z upper-cased
  kHost,   // the name as the host spells it
};

struct ListingStyle {
  ContinuationStyle continuation = ContinuationStyle::kClassic;
  bool header = true;
  NameStyle names = NameStyle::kUpper;
};

// The style of this run; the configuration loader sets it once at start.
const ListingStyle& CurrentListingStyle();
void ResetListingStyle();

// Applies one configuration line whose key (lowered and trimmed) may name a style setting;
// false when it names none. A value the setting does not know ends the run with exit code 7
// and a line that names the file, the setting and the values it takes.
bool ApplyListingStyleLine(const Str255& config_path, const Str80& key, const Str80& value);

}  // namespace tenvo

#endif  // TENVO_LISTING_LISTING_STYLE_H_
