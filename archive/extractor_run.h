// Choosing the extractor command for a file and running it.
#ifndef TENVO_ARCHIVE_EXTRACTOR_RUN_H_
#define TENVO_ARCHIVE_EXTRACTOR_RUN_H_

#include "run/short_string.h"

namespace tenvo {

// The extractor command for the file, empty when no extraction is to be tried. For a
// non-empty command the console gets "Assuming file is a: " and the archive kind.
Str255 CommandForFile(const Str255& path);
// Runs the command to extract the member into the current directory; true when a file of
// the member's name is there afterwards.
bool RunExtractor(const Str255& path, const Str255& member, const Str255& command);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_EXTRACTOR_RUN_H_
