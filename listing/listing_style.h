// How the listing is laid out: which columns stand before the description, where a
// description's further lines start, whether a new listing gets its two header lines, how
// names are spelt, how lines end and in which order the entries come. The configuration file
// may choose them; without such lines the listing is the classic one, in name order.
#ifndef TENVO_LISTING_LISTING_STYLE_H_
#define TENVO_LISTING_LISTING_STYLE_H_

#include <cstdint>

#include "base/short_string.h"

namespace tenvo {

// What stands on an entry's line before its text, and so the column the text starts in.
enum class ColumnStyle {
  kClassic,    // name, size and MM-DD-YY date: the text starts in column 34
  kName,       // the name alone: the text starts in column 14
  kDownloads,  // the name and a download count of "[0]": the text starts in column 34
};

// Where a description's second and later lines start, told for the classic columns; with
// other columns "classic" and "bar" keep the text in the column of the first line's text.
enum class ContinuationStyle {
  kClassic,   // 33 blanks: the text starts in column 34
  kBar,       // 31 blanks, "|" and a blank: the text still starts in column 34
  kIndent34,  // 34 blanks: the text starts in column 35, whatever the columns
};

enum class NameStyle {
  kUpper,  // the DOS name, a-z upper-cased
  kHost,   // the name as the host spells it
};

struct ListingStyle {
  ColumnStyle columns = ColumnStyle::kClassic;
  ContinuationStyle continuation = ContinuationStyle::kClassic;
  bool header = true;
  NameStyle names = NameStyle::kUpper;
  bool lf_line_ends = false;  // lines end in LF alone instead of CR LF
  // Entries in the order the file system hands the files out, instead of by name.
  bool directory_order = false;
};

// How many columns stand before an entry's text when its name fits the name's 12 columns:
// the text starts in the next one.
std::uint8_t TextIndent(ColumnStyle columns);

// The style of this run; the configuration loader sets it once at start.
const ListingStyle& CurrentListingStyle();
void ResetListingStyle();

// Applies one configuration line whose key (lowered and trimmed) may name a style setting;
// false when it names none. A value the setting does not know ends the run with exit code 7
// and a line that names the file, the setting and the values it takes.
bool ApplyListingStyleLine(const Str255& config_path, const Str80& key, const Str80& value);

}  // namespace tenvo

#endif  // TENVO_LISTING_LISTING_STYLE_H_
