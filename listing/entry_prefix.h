// The listing's format: header lines and the entry prefix, the 33 classic columns or the
// shorter ones the listing style may choose.
#ifndef TENVO_LISTING_ENTRY_PREFIX_H_
#define TENVO_LISTING_ENTRY_PREFIX_H_

#include "dos/dos_services.h"
#include "runtime/text_file.h"

namespace tenvo {

// Width of the classic entry prefix: name 12, size 9, two blanks, date 8, two blanks.
// Continuation lines of a description are indented by it.
constexpr int kDescriptionIndent = 33;

constexpr const char* kListingHeader1 =
    "Filename       Size      Date    Description of File Contents";
constexpr const char* kListingHeader2 =
    "============ ========  ========  =============================================";

// Writes the two header lines of a newly created listing, for the style's columns.
void WriteListingHeader(TextFile& listing);
// Writes what stands before the entry's text and leaves the line open: name, size and
// MM-DD-YY date in the classic columns, the name alone, or the name and a download count of
// "[0]". The name is the upper-case DOS one, or the host's spelling when the style says so.
void WriteEntryPrefix(TextFile& listing, const FileEntry& entry);

}  // namespace tenvo

#endif  // TENVO_LISTING_ENTRY_PREFIX_H_
