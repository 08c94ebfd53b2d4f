// Getting one archive's description: from its own directory and members where it can be read
// in process, otherwise through the family's extractor, the description names in the order
// the configuration sets (FILE_ID.DIZ, then DESC.SDI, without a line).
#ifndef TENVO_ARCHIVE_DESCRIPTION_FETCH_H_
#define TENVO_ARCHIVE_DESCRIPTION_FETCH_H_

#include <string>

#include "archive/archive_identification.h"
#include "archive/description_names.h"
#include "base/short_string.h"

namespace tenvo {

// Whether each scratch name (by its index into kDescriptionNames) is free to extract into.
struct ScratchFree {
  bool free[kDescriptionNameCount] = {};
};

// What getting the description brought: an extracted scratch file in the current directory,
// the bytes of a member read in process, or nothing.
struct FetchedDescription {
  const char* file = nullptr;
  bool in_memory = false;
  std::string bytes;
  bool ansi = false;  // it is a FILE_ID.ANS, to be turned into plain text
};

// The command and kind are CommandForFile's; a scratch name that is not free (something of
// that name could not be removed) is not extracted into.
void FetchDescription(const Str255& path, const ArchiveKind& kind, const Str255& command,
                      const ScratchFree& free, FetchedDescription& fetched);

// Removes whatever an extraction left in the scratch folder, under the scratch names or any
// other; true when NAME, the scratch name to extract into next, is free of it.
bool ClearAfterExtraction(const char* name);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_DESCRIPTION_FETCH_H_
