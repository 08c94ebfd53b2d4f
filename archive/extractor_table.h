// The extractor commands of the fifteen archive families, with their built-in defaults, and
// the extractors' time limit; the configuration file's lines may change them.
#ifndef TENVO_ARCHIVE_EXTRACTOR_TABLE_H_
#define TENVO_ARCHIVE_EXTRACTOR_TABLE_H_

#include <string_view>

#include "base/short_string.h"

namespace tenvo {

// The last two, 7-Zip and TAR, have no built-in command: a configuration without their lines
// leaves them unknown, as they always were, and identification does not look for them.
enum class ArchiveFamily {
  kArc,
  kArj,
  kHap,
  kLha,
  kPak,
  kRar,
  kUc2,
  kZip,
  kZoo,
  kHa,
  kHpack,
  kHyper,
  kSqz,
  k7z,
  kTar
};
constexpr int kArchiveFamilyCount = 15;

// Every family back to its built-in command, and the time limit to its default.
void ResetExtractorTable();
// Applies one configuration line whose key (lowered and trimmed) may name a family
// ("unZIP") or the time limit; false when it names neither.
bool ApplyExtractorSetting(const Str80& key, const Str80& value);
// The current command of a family (empty: never extracted).
const Str255& ExtractorCommand(ArchiveFamily family);

// Further extractors of a family, tried in order after its command when the archive's own
// directory lists a description member that the one before did not give: lines of the key
// with "+" ("unRAR+=unar -q -f -D"), each adding one, at most kMostFurtherExtractors; such a
// line with no command removes them. A configuration without such lines has none.
constexpr int kMostFurtherExtractors = 3;
int FurtherExtractorCount(ArchiveFamily family);
const Str255& FurtherExtractor(ArchiveFamily family, int index);

// The command for an archive whose own directory was not read (it could not be read, or
// reading in process is off): a line of the key with "?" ("unRAR?=f(){ ...;};f"). Such an
// archive's extractor is asked for FILE_ID.DIZ and DESC.SDI as named, not as the archive
// spells them, so this command must find a member in any letter case itself, where the
// family's command, given the stored spelling, need not. Empty when no such line is there
// (or one with no command removed it): the family's command then serves, as it always did.
// The family's command alone decides whether the family is extracted at all.
const Str255& UnlistedExtractor(ArchiveFamily family);

// How long one extractor run may take, in seconds: far above any real extraction of one
// member, and settable in the configuration file with a line "TimeLimit=SECONDS".
constexpr int kDefaultTimeLimitSeconds = 60;
constexpr int kLongestTimeLimitSeconds = 86400;
int ExtractorTimeLimit();

// Whether archives are read in process before any extractor runs: their own directory says
// which description members they hold, and a ZIP's stored or deflated member is read straight
// from the archive. Off unless the configuration file has "InProcess=yes" (the shipped one
// does); "InProcess=no" turns it off again, and with it off every archive is extracted as
// it always was.
bool ReadsArchivesInProcess();

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_EXTRACTOR_TABLE_H_
