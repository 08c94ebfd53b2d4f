// Text taken from uploads (file names, the version bytes of a GIF) as the listing and the
// console show it.
#ifndef TENVO_RUNTIME_SHOWN_TEXT_H_
#define TENVO_RUNTIME_SHOWN_TEXT_H_

#include <cstddef>

#include "base/short_string.h"

namespace tenvo {

// Every byte below 0x20 and 0x7F becomes "_": a name can neither start a line of its own in
// the listing (CR, LF), hide the rest of it from a later run (Ctrl-Z) nor send control
// sequences to the sysop's terminal (ESC). Bytes above 0x7F are code page characters and stay.
// Only what is shown changes; the file is still opened by its real name.
template <std::size_t N>
ShortString<N> ShownText(const ShortString<N>& text) {
  ShortString<N> shown;
  for (std::size_t i = 0; i < text.Length(); ++i) {
    unsigned char byte = text.Byte(i);
    shown += byte < 0x20 || byte == 0x7F ? '_' : static_cast<char>(byte);
  }
  return shown;
}

// A name as a listing entry shows it: as ShownText, and each blank a "_" too, so that no name
// can pass for a continuation line (33 blanks and text) or for another file's entry (a name
// with blanks, a size and a date in it). The file is still found and described by its name.
template <std::size_t N>
ShortString<N> ListedName(const ShortString<N>& text) {
  ShortString<N> shown = ShownText(text);
  ShortString<N> listed;
  for (std::size_t i = 0; i < shown.Length(); ++i) {
    listed += shown.Byte(i) == ' ' ? '_' : static_cast<char>(shown.Byte(i));
  }
  return listed;
}

}  // namespace tenvo

#endif  // TENVO_RUNTIME_SHOWN_TEXT_H_
