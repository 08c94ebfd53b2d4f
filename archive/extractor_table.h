// The extractor commands of the thirteen archive families, with their built-in defaults and
// the configuration file beside the program.
#ifndef TENVO_ARCHIVE_EXTRACTOR_TABLE_H_
#define TENVO_ARCHIVE_EXTRACTOR_TABLE_H_

#include <string_view>

#include "run/short_string.h"

namespace tenvo {

enum class ArchiveFamily { kArc, kArj, kHap, kLha, kPak, kRar, kUc2, kZip, kZoo, kHa, kHpack,
                           kHyper, kSqz };
constexpr int kArchiveFamilyCount = 13;

// Fills the table with the defaults, then applies the configuration file, which may also set
// the listing's style (listing/listing_style.h); a configuration file that exists but cannot
// be read, or names a style value that does not exist, ends the run with exit code 7.
void LoadExtractorTable();
// The current command of a family (empty: never extracted).
const Str255& ExtractorCommand(ArchiveFamily family);

// How long one extractor run may take, in seconds: far above any real extraction of one
// member, and settable in the configuration file with a line "TimeLimit=SECONDS".
constexpr int kDefaultTimeLimitSeconds = 60;
constexpr int kLongestTimeLimitSeconds = 86400;
int ExtractorTimeLimit();

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_EXTRACTOR_TABLE_H_
