// The 7-character colour column of the image line: a word or number pushed right in 5
// columns, then the closing part that carries the bracket.
#ifndef TENVO_IMAGE_COLOUR_TEXT_H_
#define TENVO_IMAGE_COLOUR_TEXT_H_

#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "runtime/text_helpers.h"

namespace tenvo {

// The colour word of a bit depth that bitmaps and PNG images share (1, 4, 8 and 24 bits);
// empty for any other depth.
inline Str4 DepthWord(unsigned bits) {
  switch (bits) {
    case 1:
      return "2";
    case 4:
      return "16";
    case 8:
      return "256";
    case 24:
      return "16m";
    default:
      return Str4();
  }
}

// The word padded left to 5 (never cut), then the tail: " ]", "g]" or "c]".
inline Str255 ColourText(const Str255& word, std::string_view tail) {
  Str255 text = PadLeft(word, 5);
  text += tail;
  return text;
}

// The decimal text of the count right-justified in 5, then " ]".
inline Str255 CountColourText(std::int64_t count) {
  return ColourText(DecimalText(count), " ]");
}

}  // namespace tenvo

#endif  // TENVO_IMAGE_COLOUR_TEXT_H_
