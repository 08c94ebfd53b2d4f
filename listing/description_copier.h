// Copies an extracted description file into the open listing entry and deletes it.
#ifndef TENVO_LISTING_DESCRIPTION_COPIER_H_
#define TENVO_LISTING_DESCRIPTION_COPIER_H_

#include <string_view>

#include "base/short_string.h"
#include "runtime/text_file.h"

namespace tenvo {

// The listing is positioned right after the entry prefix. Non-blank lines are copied, the
// first on the open line and the others indented as the listing style says (33 blanks in the
// classic listing); "Description not found" when there is none. A line ends at CR, CR LF or a lone
// LF. At most 1,000 lines and 64 KiB (indents and line ends included) are copied, whole lines only;
// the rest is left out. Console: "Adding description to output file ... done!". True when the
// entry got a description: not when it says "Description not found", nor when the file's only
// line says that or "No description available.", which the sysop counts as none.
bool CopyDescription(TextFile& listing, const Str255& description_name);
// The same for a description read in process: the bytes are read as the file's would be.
bool CopyDescriptionBytes(TextFile& listing, std::string_view bytes);

}  // namespace tenvo

#endif  // TENVO_LISTING_DESCRIPTION_COPIER_H_
