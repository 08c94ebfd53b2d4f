#include "app/replaced_listing.h"

#include "base/io_error.h"
#include "base/stop.h"
#include "dos/dos_services.h"
#include "dos/listing_files.h"
#include "runtime/file_helpers.h"

namespace tenvo {
namespace {

struct Fresh {
  TextFile* listing = nullptr;
  bool old_made_by_lock = false;
};

Fresh& Current() {
  static Fresh fresh;
  return fresh;
}

}  // namespace

void StartFreshListing(TextFile& listing, const Str255& name, bool old_exists,
                       bool old_made_by_lock) {
  if (old_exists) {
    // Replacing a listing is writing it: one that could not be extended is not replaced.
    int handle = -1;
    int code = DosOpen(name, OpenAccess::kWrite, handle);
    if (code == 0) code = DosClose(handle);
    if (code != 0) {
      SetIoError(code);
      CheckIo();
    }
  }
  Current() = Fresh{nullptr, old_made_by_lock};
  // In the folder of the file the name leads to, so that putting it in place is one rename,
  // under a name no upload can take first and no other run lists.
  listing.Assign(name);
  listing.RewriteFresh();
  CheckIo();
  Current().listing = &listing;
}

void PutFreshListingInPlace(const Str255& name, int wait_seconds) {
  Fresh& fresh = Current();
  if (fresh.listing == nullptr) return;
  int code = DosPutFreshInPlace(name, wait_seconds);
  if (code != 0) {
    SetIoError(code);
    CheckIo();  // the end of the run removes the fresh listing
  }
  fresh = Fresh{};
}

void AbandonFreshListing() {
  Fresh& fresh = Current();
  if (fresh.listing != nullptr && fresh.listing->IsOpen()) fresh.listing->Close();
  IoResult();
  DosDiscardFresh();
  // Where there was no listing, a run that did not succeed leaves none.
  if (fresh.old_made_by_lock) RemoveListingMadeByLock();
  fresh = Fresh{};
}

}  // namespace tenvo
