// Room in the scratch folder. A description that does not come because the scratch folder's
// file system is full says nothing about the archive: every archive after it would lose its
// description the same way, and a listing of them all "without description" would pass for a good
// one. So the run ends with exit code 7 and a line naming TMPDIR and the reason, before the
// archive's entry is written (with --replace the old listing stays as it was).
#ifndef TENVO_ARCHIVE_SCRATCH_ROOM_H_
#define TENVO_ARCHIVE_SCRATCH_ROOM_H_

#include <cstdint>

#include "base/short_string.h"

namespace tenvo {

// Before MEMBER (SIZE bytes, as the archive's directory lists it) is extracted from ARCHIVE:
// ends the run when the scratch folder's file system cannot take it now.
void StopUnlessRoomToExtract(const Str255& archive, const Str255& member, std::int64_t size);

// After an extraction of MEMBER that brought no whole file: MISSING is what did not come (the
// listed size less what came, -1 when the size is not known). Ends the run when the file
// system has no room for it now (not a block for an unknown size); otherwise returns. An
// extractor that failed for want of room leaves the file system full behind it, whatever it
// said of the failure.
void StopIfShortOfRoom(const Str255& archive, const Str255& member, std::int64_t missing);

// The size of the scratch file of that name, -1 when there is none to read.
std::int64_t ScratchFileSize(const char* scratch_name);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_SCRATCH_ROOM_H_
