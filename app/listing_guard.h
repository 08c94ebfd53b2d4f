// What the run checks of the listing before it writes to it, and how it knows the listing
// among the files it describes.
#ifndef TENVO_APP_LISTING_GUARD_H_
#define TENVO_APP_LISTING_GUARD_H_

#include "base/short_string.h"
#include "dos/dos_services.h"

namespace tenvo {

// Ends the run with exit code 7, and a reason naming it, when the existing file is not a
// listing: it holds a NUL byte, or the program's own identification takes it for an archive
// or an image. Nothing of the file is changed. A slip of the shell ("tenvo /srv/area/*" in a
// folder of two files) can then never extend an upload.
void RefuseListingThatIsNotText(const Str255& name);

// The files that are the listing (the one written and, with --replace, the one it replaces),
// known by their identity: a found file is the listing however its name was spelt or reached.
void NoteListingIdentity(const Str255& name);
void NoteListingFile(const FileIdentity& identity);
bool IsTheListing(const Str255& found_name);

// Another run held the listing's lock (or, IN_USE, another program held it open without
// sharing) for the whole wait: the run ends with exit code 7 and a line naming the listing,
// which is left as it was.
[[noreturn]] void StopListingBusy(const Str255& name, bool in_use, int waited_seconds);

}  // namespace tenvo

#endif  // TENVO_APP_LISTING_GUARD_H_
