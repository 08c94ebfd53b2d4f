#include "listing/process_file.h"

#include "archive/extractor_run.h"
#include "image/image_chain.h"
#include "listing/description_copier.h"
#include "listing/entry_prefix.h"
#include "run/console.h"
#include "run/file_helpers.h"
#include "run/shown_text.h"
#include "run/text_helpers.h"

namespace tenvo {
namespace {

void WriteImageLine(TextFile& listing, const ImageSummary& image) {
  listing.Write(PadRight(image.type_text, 6));
  listing.Write(" [");
  listing.WriteNumber(image.width, 4);
  listing.WriteNumber(image.height, 5);
  listing.Write(image.colour_text, 7);
  listing.Write("  ");
  listing.Write(image.lite_marker, 6);
  listing.WriteLn();
}

}  // namespace

void ProcessFile(const Str255& full_name, TextFile& listing, const FileEntry& entry) {
  TextFile& console = TextFile::Console();
  static const bool declared = [] {
    DeclareScratchName(kFileIdDiz);
    DeclareScratchName(kDescSdi);
    return true;
  }();
  (void)declared;
  // Only what this file's extraction produces may count as its description.
  DeleteIfExists(kFileIdDiz);
  DeleteIfExists(kDescSdi);
  console.Write("Processing: ");
  console.WriteLn(ShownText(full_name));
  WriteEntryPrefix(listing, entry);

  // Identification and the image probes all read the same few first bytes of the file.
  HoldExaminedFiles(true);
  Str255 command = CommandForFile(full_name);
  bool extracted = false;
  if (!command.Empty()) {
    Extraction got = RunExtractor(full_name, kFileIdDiz, command);
    // An extractor stopped at its time limit ends the tries for this file.
    if (got == Extraction::kAbsent) got = RunExtractor(full_name, kDescSdi, command);
    extracted = got == Extraction::kPresent;
  }
  if (extracted) {
    CopyDescription(listing, FileExists(kFileIdDiz) ? kFileIdDiz : kDescSdi);
  } else {
    ImageSummary image = DescribeImage(full_name);
    if (!image.type_text.Empty()) {
      console.WriteLn("Assuming file is a: " + image.type_text);
      console.Write("Adding description to output file ... ");
      WriteImageLine(listing, image);
      console.WriteLn("done!");
    } else {
      console.Write("No description available for: ");
      console.Write(ShownText(full_name));
      console.WriteLn(".");
      listing.WriteLn("No description available.");
    }
  }
  HoldExaminedFiles(false);
  WriteSeparatorLine();
}

void ListWithoutPath(const Str255& directory, TextFile& listing, const FileEntry& entry) {
  TextFile& console = TextFile::Console();
  console.Write("Processing: ");
  console.Write(directory);
  console.WriteLn(entry.name);
  WriteEntryPrefix(listing, entry);
  console.Write("No description available for: ");
  console.Write(directory);
  console.Write(entry.name);
  console.WriteLn(".");
  listing.WriteLn("No description available.");
  WriteSeparatorLine();
}

}  // namespace tenvo
