// Turning an ANSI art description (FILE_ID.ANS) into the listing's plain text.
#ifndef TENVO_LISTING_ANSI_TEXT_H_
#define TENVO_LISTING_ANSI_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tenvo {

// The most text one FILE_ID.ANS gives: more than the listing takes of any description, and a
// bound on what cursor movements can make of a small file.
constexpr std::size_t kLargestAnsiText = 128 * 1024;

// The bytes with every escape sequence removed (colours, cursor positions, modes) but the
// cursor-forward one, ESC [ n C, which becomes n blanks (one without n; at most 255); with the
// SAUCE record at the end (WHOLE: the bytes are the whole file) and its comment block cut, and
// everything from the first Ctrl-Z on. Other bytes, CP437's included, are kept for the usual
// reading of a description.
std::string PlainTextOfAnsi(std::string_view bytes, bool whole);

}  // namespace tenvo

#endif  // TENVO_LISTING_ANSI_TEXT_H_
