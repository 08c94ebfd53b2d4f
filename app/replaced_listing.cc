#include "app/replaced_listing.h"

#include "base/io_error.h"
#include "base/stop.h"
#include "dos/dos_services.h"
#include "runtime/file_helpers.h"
#include "runtime/text_helpers.h"

namespace tenvo {
namespace {

constexpr int kMostAttempts = 100;

struct Fresh {
  TextFile* listing = nullptr;
  Str255 name;
};

Fresh& Current() {
  static Fresh fresh;
  return fresh;
}

}  // namespace

void StartFreshListing(TextFile& listing, const Str255& name, bool old_exists) {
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
  for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
    // Beside the old one, in the same directory, so that putting it in place is one rename.
    Str255 fresh_name = name + "~" + DecimalText(attempt);
    if (fresh_name.Length() != name.Length() + 1 + DecimalText(attempt).Length()) {
      StopPathTooLong(kExitIoCheck);
    }
    listing.Assign(fresh_name);
    listing.RewriteNew();
    int code = IoResult();
    if (code == 0) {
      Current() = Fresh{&listing, fresh_name};
      return;
    }
    if (code != kDosAccessDenied || !FileExists(fresh_name)) {
      SetIoError(code);
      CheckIo();
    }
  }
  SetIoError(kDosAccessDenied);
  CheckIo();
}

const Str255& FreshListingName() {
  return Current().name;
}

void PutFreshListingInPlace(const Str255& name) {
  Fresh& fresh = Current();
  if (fresh.listing == nullptr) return;
  int code = DosReplaceFile(fresh.name, name);
  if (code != 0) {
    SetIoError(code);
    CheckIo();  // the end of the run removes the fresh listing
  }
  fresh = Fresh{};
}

void AbandonFreshListing() {
  Fresh& fresh = Current();
  if (fresh.listing == nullptr) return;
  if (fresh.listing->IsOpen()) fresh.listing->Close();
  IoResult();
  EraseFile(fresh.name);
  IoResult();
  fresh = Fresh{};
}

}  // namespace tenvo
