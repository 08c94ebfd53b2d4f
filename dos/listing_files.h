// The listing beside a live board: one run writes it at a time, and --replace puts a new
// listing in the old one's place without changing what the old one was (its mode, owner and
// group, its attributes on Windows, the link that leads to it).
//
// The lock is the host's advisory lock on the listing itself (flock on POSIX, LockFileEx on
// Windows): no lock file appears beside it, and the host lets it go when the process ends,
// however it ends. It is held until the process ends.
#ifndef TENVO_DOS_LISTING_FILES_H_
#define TENVO_DOS_LISTING_FILES_H_

#include "base/short_string.h"
#include "dos/dos_services.h"

namespace tenvo {

enum class ListingLock {
  kHeld,    // this run holds the lock of the existing listing
  kMade,    // there was no listing: this run made it, empty, and holds its lock
  kBusy,    // another run held the lock for the whole wait
  kInUse,   // another program held the file open without sharing for the whole wait (Windows)
  kNoLock,  // the name leads to no file that can be locked (no folder, not a regular file,
            // no access): the run goes on, and opening the listing says why it cannot
};

// Takes the exclusive lock for writing the listing NAME (a link followed to its file), waiting
// up to WAIT_SECONDS for another run that holds it (0: not at all). A run that waited works on
// the listing as it then is: when another run put a new listing in place meanwhile, that one
// is locked. A listing that does not exist is made already locked, so that no other run can
// find it empty and unlocked.
ListingLock LockListing(const Str255& name, int wait_seconds);
// The listing that LockListing made is removed again, if it is still the empty file made: for
// a --replace run that did not succeed, which leaves no listing where there was none.
void RemoveListingMadeByLock();

// --replace: a new file for the listing NAME, in the folder of the file the name leads to,
// under a name nobody can guess or take first, hidden from every directory search (no name
// at all where the host allows it). It has the old listing's mode, owner and group (a new
// listing's defaults when there is none) from the start: a run that may not give it them
// fails with 5 and a line for the sysop, and the old listing is kept.
int DosCreateFresh(const Str255& name, int& handle);
// The file DosCreateFresh made, so that the directory search never lists it.
FileIdentity FreshFileIdentity();
// Puts the fresh file, written, committed and closed, in the place of the file NAME leads to,
// in one step (a link stays a link). On Windows a listing that another program holds open
// without delete sharing (a board showing it) is waited for up to WAIT_SECONDS; past that
// the result is 5 with a line saying it is in use, and the old listing is kept.
int DosPutFreshInPlace(const Str255& name, int wait_seconds);
// At any other end: the fresh file goes, whatever was written to it.
void DosDiscardFresh();

}  // namespace tenvo

#endif  // TENVO_DOS_LISTING_FILES_H_
