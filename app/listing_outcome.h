// What became of the listing, for the sysop's channel at the end of a run that did not
// succeed: not changed, kept as it was by --replace, or extended by how many whole entries.
#ifndef TENVO_APP_LISTING_OUTCOME_H_
#define TENVO_APP_LISTING_OUTCOME_H_

#include <string>

#include "base/short_string.h"
#include "runtime/text_file.h"

namespace tenvo {

// The listing is known (its name resolved), and whether a file of that name existed; nothing
// of it has been opened for writing yet.
void NoteListingNamed(const Str255& name, bool existed);
// The listing is open for writing: created (with its header) or extended. Entries listed from
// now on are in it.
void NoteListingOpened(const TextFile& listing, bool created);
// With --replace: the run writes a fresh listing, which takes the old one's place only when
// the run succeeds.
void NoteListingReplaced();

// The phrase for the end of a run that did not succeed, such as "/srv/area/files.bbs was not
// changed" or "/srv/area/files.bbs keeps 12 complete entries".
std::string ListingOutcome();
// False when the entries the run wrote were not put in place (--replace kept the old one).
bool EntriesInPlace();

}  // namespace tenvo

#endif  // TENVO_APP_LISTING_OUTCOME_H_
