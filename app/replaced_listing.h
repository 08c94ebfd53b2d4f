// --replace: the run writes a fresh listing beside the old one and puts it in the old one's
// place only when the run succeeds, so a board that reads the listing meanwhile sees the old
// one whole, and a run that fails leaves it as it was.
#ifndef TENVO_APP_REPLACED_LISTING_H_
#define TENVO_APP_REPLACED_LISTING_H_

#include "base/short_string.h"
#include "runtime/text_file.h"

namespace tenvo {

// Creates the fresh listing in the folder of the file the listing's name leads to (a new file
// that no one else has, with the old one's mode, owner and group) and opens it in LISTING; the
// run ends with exit code 7 when it cannot. An existing old listing must be one the run could
// extend: a read-only one is refused as appending would be. OLD_MADE_BY_LOCK: there was no
// listing, and the empty one the lock made goes again unless the run succeeds.
void StartFreshListing(TextFile& listing, const Str255& name, bool old_exists,
                       bool old_made_by_lock);
// After the listing is committed and closed, at the end of a run that succeeded: the fresh
// listing takes the old one's place (waiting up to WAIT_SECONDS for a program that holds the
// old one open, where the host needs that). The run ends with exit code 7 when it cannot.
void PutFreshListingInPlace(const Str255& name, int wait_seconds);
// At any other end: the fresh listing is closed and removed; the old one was never touched.
void AbandonFreshListing();

}  // namespace tenvo

#endif  // TENVO_APP_REPLACED_LISTING_H_
