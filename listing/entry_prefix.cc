#include "listing/entry_prefix.h"

#include "listing/listing_style.h"
#include "runtime/shown_text.h"
#include "runtime/text_helpers.h"

namespace tenvo {

void WriteListingHeader(TextFile& listing) {
  listing.WriteLn(kListingHeader1);
  listing.WriteLn(kListingHeader2);
}

void WriteEntryPrefix(TextFile& listing, const FileEntry& entry) {
  DateTimeParts parts = UnpackDateTime(static_cast<std::uint32_t>(entry.date) << 16 | entry.time);
  // A host layer that gives no spelling of its own leaves the DOS name, never an empty column.
  bool host = CurrentListingStyle().names == NameStyle::kHost && !entry.host_name.Empty();
  listing.Write(PadRight(ListedName(host ? entry.host_name : entry.name), 12));
  listing.WriteNumber(entry.size, 9);
  listing.Write("  ");
  listing.Write(TwoDigits(parts.month) + "-" + TwoDigits(parts.day) + "-" +
                TwoDigits(parts.year).Slice(2, 2));
  listing.Write("  ");
}

}  // namespace tenvo
