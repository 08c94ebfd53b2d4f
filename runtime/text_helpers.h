// Shaping of texts: two-digit numbers, lower case, blank-filling to a width and trimming.
// Blank characters, for trimming, are NUL, tab and space.
#ifndef TENVO_RUNTIME_TEXT_HELPERS_H_
#define TENVO_RUNTIME_TEXT_HELPERS_H_

#include <cstdint>

#include "base/short_string.h"

namespace tenvo {

// 7 gives "07", 12 gives "12", 1995 gives "1995".
Str255 TwoDigits(std::uint16_t number);
// A to Z lowered; every other code left alone.
Str255 LowerCase(const Str255& text);
// Blanks appended (PadRight) or put in front (PadLeft) up to the width; never cuts.
Str255 PadRight(const Str255& text, std::uint8_t width);
Str255 PadLeft(const Str255& text, std::uint8_t width);
Str255 TrimRight(const Str255& text);
Str255 TrimLeft(const Str255& text);
Str255 TrimBoth(const Str255& text);
// Decimal text with "-" before a negative value, no plus sign, leading zeros or grouping.
Str255 DecimalText(std::int64_t value);

}  // namespace tenvo

#endif  // TENVO_RUNTIME_TEXT_HELPERS_H_
