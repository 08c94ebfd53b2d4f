// The one listing line an art file gets from its SAUCE record: the 128 bytes at the end of a
// file that begin "SAUCE00" and give its title, author and group.
#ifndef TENVO_LISTING_SAUCE_LINE_H_
#define TENVO_LISTING_SAUCE_LINE_H_

#include "base/short_string.h"

namespace tenvo {

// Off (the built-in): a file no archive or image rule describes has no description. On
// ("SauceLines=yes"): one that ends in a SAUCE record gets its line.
void SetSauceLines(bool on);
bool SauceLines();

// "Title - Author/Group" from the file's SAUCE record, fields trimmed and those left blank
// left out with their separators ("Title - Author", "Author/Group", "Title"), CP437 kept,
// control bytes as "_", cut to WIDTH characters. False when the file does not end in a SAUCE
// record or all three fields are blank. Leaves no I/O error pending.
bool ReadSauceLine(const Str255& path, std::size_t width, Str255& line);

}  // namespace tenvo

#endif  // TENVO_LISTING_SAUCE_LINE_H_
