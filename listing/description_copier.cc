#include "listing/description_copier.h"

#include <cstdint>

#include "listing/entry_prefix.h"
#include "run/file_helpers.h"
#include "run/text_helpers.h"

namespace tenvo {

void CopyDescription(TextFile& listing, const Str255& description_name) {
  TextFile description;
  description.Assign(description_name);
  description.Reset();
  CheckIo();

  TextFile& console = TextFile::Console();
  console.Write("Adding description to output file ... ");

  // The first line continues the entry's line after the prefix; every later one starts in
  // the description column under it.
  bool first_line = true;
  std::uint8_t indent = 0;
  while (!description.Eof()) {
    Str255 line;
    description.ReadLine(line);
    if (TrimBoth(line).Empty()) continue;  // blank lines never reach the listing
    // Blanks at the left of the line stay, after the indent; the joined text is cut at 255.
    Str255 output = PadRight(Str255(), indent) + line;
    listing.WriteLn(TrimRight(output));
    if (first_line) {
      first_line = false;
      indent = kDescriptionIndent;
    }
  }
  if (first_line) listing.WriteLn("Description not found");

  console.WriteLn("done!");
  description.Close();
  CheckIo();
  DeleteIfExists(description_name);
}

}  // namespace tenvo
