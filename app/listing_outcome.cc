#include "app/listing_outcome.h"

#include "base/sysop_report.h"
#include "dos/dos_services.h"

namespace tenvo {
namespace {

enum class Stage { kUnknown, kNamed, kOpened, kReplaced };

struct Outcome {
  Stage stage = Stage::kUnknown;
  std::string host_path;  // as the sysop's channel names files: absolute, links resolved
  bool existed = false;
  bool created = false;
  const TextFile* listing = nullptr;
  long listed_before = 0;  // files listed before the listing was opened (none, so far)
};

Outcome& Current() {
  static Outcome outcome;
  return outcome;
}

std::string Entries(long n) {
  return std::to_string(n) + (n == 1 ? " complete entry" : " complete entries");
}

}  // namespace

void NoteListingNamed(const Str255& name, bool existed) {
  Outcome& o = Current();
  o.stage = Stage::kNamed;
  o.host_path = HostPathForMessage(name);
  o.existed = existed;
}

void NoteListingOpened(const TextFile& listing, bool created) {
  Outcome& o = Current();
  o.stage = Stage::kOpened;
  o.listing = &listing;
  o.created = created;
  o.listed_before = ListedCount();
}

void NoteListingReplaced() {
  Current().stage = Stage::kReplaced;
}

std::string ListingOutcome() {
  const Outcome& o = Current();
  switch (o.stage) {
    case Stage::kUnknown:
      break;
    case Stage::kNamed:
      return o.host_path + (o.existed ? " was not changed" : " was not created");
    case Stage::kReplaced:
      // The fresh listing goes at any end but success; the old one was never touched.
      return o.existed ? "the old listing " + o.host_path + " was kept"
                       : o.host_path + " was not created";
    case Stage::kOpened: {
      long entries = ListedCount() - o.listed_before;
      if (o.listing != nullptr && o.listing->LostText()) {
        return o.host_path + " may lack some of this run's entries: text meant for it was lost";
      }
      if (o.created) return o.host_path + " keeps " + Entries(entries);
      return o.host_path + " keeps its old entries and " + Entries(entries) + " of this run";
    }
  }
  return "the listing was not changed";
}

bool EntriesInPlace() {
  return Current().stage != Stage::kReplaced;
}

}  // namespace tenvo
