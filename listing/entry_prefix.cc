#include "listing/entry_prefix.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "listing/listing_style.h"
#include "runtime/shown_text.h"
#include "runtime/text_helpers.h"

namespace tenvo {

void WriteListingHeader(TextFile& listing) {
  ColumnStyle columns = CurrentListingStyle().columns;
  if (columns == ColumnStyle::kClassic) {
    listing.WriteLn(kListingHeader1);
    listing.WriteLn(kListingHeader2);
    return;
  }
  // Without the size and date columns the header names only what the entries hold, with the
  // description's heading over the column its text starts in.
  std::uint8_t indent = TextIndent(columns);
  listing.WriteLn(PadRight(Str255("Filename"), indent) + "Description of File Contents");
  listing.WriteLn(PadRight(Str255("============"), indent) +
                  Str255(std::string_view(kListingHeader2).substr(kDescriptionIndent)));
}

void WriteEntryPrefix(TextFile& listing, const FileEntry& entry) {
  const ListingStyle& style = CurrentListingStyle();
  // A host layer that gives no spelling of its own leaves the DOS name, never an empty column.
  bool host = style.names == NameStyle::kHost && !entry.host_name.Empty();
  Str255 listed = ListedName(host ? entry.host_name : entry.name);
  // A UTF-8 name takes one column per character, fewer than its bytes: the padding makes up
  // for the difference, so the columns after it stay in place.
  std::size_t columns =
      host && entry.host_name_width != 0 ? entry.host_name_width : listed.Length();
  std::size_t extra = listed.Length() > columns ? listed.Length() - columns : 0;
  auto pad_to = [&](const Str255& text, std::size_t width) {
    return PadRight(text, static_cast<std::uint8_t>(std::min<std::size_t>(width + extra, 255)));
  };
  Str255 name = pad_to(listed, 12);
  switch (style.columns) {
    case ColumnStyle::kName:
      // One blank parts a longer name from the text, which then starts further right.
      listing.Write(name + " ");
      return;
    case ColumnStyle::kDownloads: {
      // The count is followed by at least two blanks: importers of this layout look for the
      // count between runs of blanks, and a longer name moves the text right.
      Str255 counted = name + "  [0]";
      std::uint8_t indent = TextIndent(ColumnStyle::kDownloads);
      listing.Write(counted.Length() - extra + 2 <= indent ? pad_to(counted, indent)
                                                           : counted + "  ");
      return;
    }
    case ColumnStyle::kClassic:
      break;
  }
  DateTimeParts parts = UnpackDateTime(static_cast<std::uint32_t>(entry.date) << 16 | entry.time);
  listing.Write(name);
  listing.WriteNumber(entry.size, 9);
  listing.Write("  ");
  listing.Write(TwoDigits(parts.month) + "-" + TwoDigits(parts.day) + "-" +
                TwoDigits(parts.year).Slice(2, 2));
  listing.Write("  ");
}

}  // namespace tenvo
