// Getting one archive's description: from its own directory and members where it can be read
// in process, otherwise through the family's extractor, FILE_ID.DIZ first, then DESC.SDI.
#ifndef TENVO_ARCHIVE_DESCRIPTION_FETCH_H_
#define TENVO_ARCHIVE_DESCRIPTION_FETCH_H_

#include <string>

#include "archive/archive_identification.h"
#include "base/short_string.h"

namespace tenvo {

// The description members, in the order they are tried.
constexpr const char* kFileIdDiz = "FILE_ID.DIZ";
constexpr const char* kDescSdi = "DESC.SDI";

// What getting the description brought: an extracted scratch file in the current directory,
// the bytes of a member read in process, or nothing.
struct FetchedDescription {
  const char* file = nullptr;
  bool in_memory = false;
  std::string bytes;
};

// The command and kind are CommandForFile's; a scratch name that is not free (something of
// that name could not be removed) is not extracted into.
void FetchDescription(const Str255& path, const ArchiveKind& kind, const Str255& command,
                      bool diz_free, bool sdi_free, FetchedDescription& fetched);

// Removes whatever an extraction left in the scratch folder, under the scratch names or any
// other; true when NAME, the scratch name to extract into next, is free of it.
bool ClearAfterExtraction(const char* name);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_DESCRIPTION_FETCH_H_
