#include "listing/description_copier.h"

#include <cstddef>
#include <cstdint>

#include "listing/entry_prefix.h"
#include "run/file_helpers.h"
#include "run/text_helpers.h"

namespace tenvo {
namespace {

// What one description may add to the listing, far above any real one (those run to a few
// dozen lines and a few kilobytes): an upload cannot flood the listing with millions of lines.
constexpr int kMaxDescriptionLines = 1000;
constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;  // indents and line ends included

}  // namespace

void CopyDescription(TextFile& listing, const Str79& description_name) {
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
  int lines_written = 0;
  std::size_t bytes_written = 0;
  while (!description.Eof()) {
    Str255 line;
    description.ReadLine(line);
    if (TrimBoth(line).Empty()) continue;  // blank lines never reach the listing
    // Blanks at the left of the line stay, after the indent; the joined text is cut at 255.
    Str255 output = TrimRight(PadRight(Str255(), indent) + line);
    // Whole lines only, so that the entry stays well formed; the rest is not read.
    std::size_t cost = output.Length() + 2;
    if (lines_written == kMaxDescriptionLines || bytes_written + cost > kMaxDescriptionBytes) {
      break;
    }
    listing.WriteLn(output);
    ++lines_written;
    bytes_written += cost;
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
