#include "listing/process_file.h"

#include "archive/description_fetch.h"
#include "archive/extractor_run.h"
#include "base/sysop_report.h"
#include "image/image_chain.h"
#include "listing/description_copier.h"
#include "listing/entry_prefix.h"
#include "runtime/console.h"
#include "runtime/file_helpers.h"
#include "runtime/shown_text.h"
#include "runtime/text_helpers.h"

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

// A scratch name that stays taken costs every following archive its description under that
// name: the sysop hears of it once per name.
void WarnIfTaken(bool free, const char* name) {
  static bool diz_warned = false, sdi_warned = false;
  bool& warned = name == kFileIdDiz ? diz_warned : sdi_warned;
  if (free || warned) return;
  warned = true;
  Warn(HostPathForMessage(Str255(name)), "scratch name cannot be cleared");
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
  // Only what this file's extraction produces may count as its description: whatever holds a
  // scratch name goes first. A name that stays taken is not extracted into, since what is
  // there could not be told from what the archive brought.
  bool diz_free = RemoveScratchEntries(kFileIdDiz);
  bool sdi_free = RemoveScratchEntries(kDescSdi);
  WarnIfTaken(diz_free, kFileIdDiz);
  WarnIfTaken(sdi_free, kDescSdi);
  console.Write("Processing: ");
  console.WriteLn(ShownText(full_name));

  // Identification and the image probes all read the same few first bytes of the file.
  HoldExaminedFiles(true);
  ArchiveKind kind;
  Str255 command = CommandForFile(full_name, kind);
  FetchedDescription fetched;
  if (!command.Empty()) FetchDescription(full_name, kind, command, diz_free, sdi_free, fetched);
  // Only now: a run that ends while the description is fetched (no room to extract it) leaves
  // no entry of this file begun in the listing.
  WriteEntryPrefix(listing, entry);
  if (fetched.in_memory) {
    CopyDescriptionBytes(listing, fetched.bytes);
    CountListed(Tally::kFromArchive);
  } else if (fetched.file != nullptr) {
    CopyDescription(listing, fetched.file);
    CountListed(Tally::kFromArchive);
  } else {
    ImageSummary image = DescribeImage(full_name);
    if (!image.type_text.Empty()) {
      console.WriteLn("Assuming file is a: " + image.type_text);
      console.Write("Adding description to output file ... ");
      WriteImageLine(listing, image);
      console.WriteLn("done!");
      CountListed(Tally::kImage);
    } else {
      console.Write("No description available for: ");
      console.Write(ShownText(full_name));
      console.WriteLn(".");
      listing.WriteLn("No description available.");
      CountListed(Tally::kUndescribed);
    }
  }
  HoldExaminedFiles(false);
  if (!command.Empty()) {
    // Nothing an extraction left, under a scratch name or any other, outlives the file it
    // came from.
    ClearAfterExtraction(kFileIdDiz);
  }
  WriteSeparatorLine();
}

void ListWithoutPath(const Str255& directory, TextFile& listing, const FileEntry& entry) {
  TextFile& console = TextFile::Console();
  // The name is an uploader's text on this route too: no control byte of it reaches the
  // console.
  console.Write("Processing: ");
  console.Write(ShownText(directory));
  console.WriteLn(ShownText(entry.name));
  WriteEntryPrefix(listing, entry);
  console.Write("No description available for: ");
  console.Write(ShownText(directory));
  console.Write(ShownText(entry.name));
  console.WriteLn(".");
  listing.WriteLn("No description available.");
  CountListed(Tally::kUndescribed);
  // The sysop learns which file went undescribed, and why, as from a single-file run that
  // names it.
  Warn(FoundPathForMessage(entry),
       "path too long (a full path may hold at most 255 characters): listed without a "
       "description");
  WriteSeparatorLine();
}

}  // namespace tenvo
