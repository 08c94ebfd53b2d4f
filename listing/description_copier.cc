#include "listing/description_copier.h"

#include <cstddef>

#include "listing/entry_prefix.h"
#include "listing/listing_style.h"
#include "runtime/file_helpers.h"
#include "runtime/text_helpers.h"

namespace tenvo {
namespace {

// What one description may add to the listing, far above any real one (those run to a few
// dozen lines and a few kilobytes): an upload cannot flood the listing with millions of lines.
constexpr int kMaxDescriptionLines = 1000;
constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;  // indents and line ends included

// What stands before the text of a description's second and later lines: the text lines up
// under the first line's, or starts in column 35.
Str255 ContinuationIndent(const ListingStyle& style) {
  std::uint8_t indent = TextIndent(style.columns);
  switch (style.continuation) {
    case ContinuationStyle::kBar:
      return PadRight(Str255(), static_cast<std::uint8_t>(indent - 2)) + "| ";
    case ContinuationStyle::kIndent34:
      return PadRight(Str255(), kDescriptionIndent + 1);
    case ContinuationStyle::kClassic:
      break;
  }
  return PadRight(Str255(), indent);
}

// A NUL byte of a description is written as "_": a listing is text, and one that holds a
// NUL is refused by every later run that would extend it.
Str255 WithoutNul(const Str255& line) {
  Str255 out;
  for (std::size_t i = 0; i < line.Length(); ++i) {
    out += line.Byte(i) == 0 ? '_' : static_cast<char>(line.Byte(i));
  }
  return out;
}

// Whether the body says there is no description: what the listing writes for none, as some
// description files say too.
bool SaysNoDescription(const Str255& only_line) {
  Str255 text = TrimBoth(only_line);
  return text == "Description not found" || text == "No description available.";
}

// Writes the body of the entry from the open description text; true when it is a description.
bool CopyLines(TextFile& listing, TextFile& description) {
  TextFile& console = TextFile::Console();
  console.Write("Adding description to output file ... ");

  // The first line continues the entry's line after the prefix; every later one starts in
  // the description column under it, or one further, and may carry a marker that tells
  // importers a continuation from a file line.
  bool first_line = true;
  Str255 indent;
  Str255 continuation = ContinuationIndent(CurrentListingStyle());
  int lines_written = 0;
  std::size_t bytes_written = 0;
  Str255 first_text;
  while (!description.Eof()) {
    Str255 line;
    description.ReadLine(line);
    if (TrimBoth(line).Empty()) continue;  // blank lines never reach the listing
    // Blanks at the left of the line stay, after the indent; the joined text is cut at 255.
    Str255 output = TrimRight(indent + line);
    // Whole lines only, so that the entry stays well formed; the rest is not read.
    std::size_t cost = output.Length() + 2;
    if (lines_written == kMaxDescriptionLines || bytes_written + cost > kMaxDescriptionBytes) {
      break;
    }
    listing.WriteLn(WithoutNul(output));
    ++lines_written;
    bytes_written += cost;
    if (first_line) {
      first_line = false;
      first_text = line;
      indent = continuation;
    }
  }
  if (first_line) listing.WriteLn("Description not found");

  console.WriteLn("done!");
  return !first_line && !(lines_written == 1 && SaysNoDescription(first_text));
}

}  // namespace

bool CopyDescription(TextFile& listing, const Str255& description_name) {
  TextFile description;
  description.Assign(description_name);
  description.Reset();
  CheckIo();
  bool described = CopyLines(listing, description);
  description.Close();
  CheckIo();
  DeleteIfExists(description_name);
  return described;
}

bool CopyDescriptionBytes(TextFile& listing, std::string_view bytes) {
  TextFile description;
  description.ResetFromBytes(bytes);
  bool described = CopyLines(listing, description);
  description.Close();
  return described;
}

}  // namespace tenvo
