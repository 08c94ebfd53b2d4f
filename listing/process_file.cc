#include "listing/process_file.h"

#include <cstdint>
#include <string>

#include "archive/description_fetch.h"
#include "archive/description_names.h"
#include "archive/extractor_run.h"
#include "base/io_error.h"
#include "base/sysop_report.h"
#include "image/image_chain.h"
#include "listing/ansi_text.h"
#include "listing/description_copier.h"
#include "listing/entry_prefix.h"
#include "listing/listing_style.h"
#include "listing/sauce_line.h"
#include "runtime/byte_file.h"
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
void WarnIfTaken(bool free, int index) {
  static bool warned[kDescriptionNameCount] = {};
  if (free || warned[index]) return;
  warned[index] = true;
  Warn(HostPathForMessage(Str255(kDescriptionNames[index])), "scratch name cannot be cleared");
}

// What is left of the listing's 79 columns after the entry's prefix.
std::size_t SauceWidth() {
  return 79 - TextIndent(CurrentListingStyle().columns);
}

// An extracted FILE_ID.ANS, as plain text. Only its first kLargestAnsiRead bytes are read: the
// listing takes far less of any description.
constexpr std::size_t kLargestAnsiRead = 256 * 1024;
std::string ExtractedAnsiText(const char* name) {
  ByteFile file;
  std::string bytes;
  if (file.OpenReadingResult(Str255(name))) {
    std::int64_t size = file.Size();
    bool whole =
        IoResult() == 0 && size >= 0 && size <= static_cast<std::int64_t>(kLargestAnsiRead);
    bytes.resize(whole ? static_cast<std::size_t>(size) : kLargestAnsiRead);
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    file.Close();
    if (IoResult() != 0) bytes.clear();
    return PlainTextOfAnsi(bytes, whole);
  }
  return std::string();
}

// A found file's full name on the console: its folder is the argument as the host spells it,
// its name is in the listing's code page, as the search gave it.
void WriteFullName(TextFile& console, const Str255& directory, const Str255& name) {
  ConsoleTextIsHosts(true);
  console.Write(ShownText(directory));
  ConsoleTextIsHosts(false);
  console.Write(ShownText(name));
}

// A blank in a name is "_" in the listing, so a reader of the listing looks for a file that
// is not there.
void WarnIfBlank(const FileEntry& entry) {
  if (entry.name.View().find(' ') == std::string_view::npos) return;
  Warn(FoundPathForMessage(entry),
       "the name holds a blank, listed as \"_\": FILES.BBS readers cannot find the file");
}

}  // namespace

void ProcessFile(const Str255& full_name, TextFile& listing, const FileEntry& entry) {
  TextFile& console = TextFile::Console();
  // FILE_ID.ANS is a scratch name only where the configuration tries it, so that a
  // configuration without it touches no file of that name.
  static bool declared[kDescriptionNameCount] = {};
  // Only what this file's extraction produces may count as its description: whatever holds a
  // scratch name goes first. A name that stays taken is not extracted into, since what is
  // there could not be told from what the archive brought.
  ScratchFree free;
  for (int k = 0; k < DescriptionFileCount(); ++k) {
    int index = DescriptionFileAt(k);
    if (!declared[index]) DeclareScratchName(kDescriptionNames[index]);
    declared[index] = true;
    free.free[index] = RemoveScratchEntries(kDescriptionNames[index]);
    WarnIfTaken(free.free[index], index);
  }
  Str255 directory(full_name.Slice(0, full_name.Length() - entry.name.Length()));
  console.Write("Processing: ");
  WriteFullName(console, directory, entry.name);
  console.WriteLn();
  WarnIfBlank(entry);

  // Identification and the image probes all read the same few first bytes of the file.
  HoldExaminedFiles(true);
  ArchiveKind kind;
  Str255 command = CommandForFile(full_name, kind);
  FetchedDescription fetched;
  if (!command.Empty()) FetchDescription(full_name, kind, command, free, fetched);
  // Only now: a run that ends while the description is fetched (no room to extract it) leaves
  // no entry of this file begun in the listing.
  WriteEntryPrefix(listing, entry);
  if (fetched.in_memory || fetched.file != nullptr) {
    bool described = false;
    if (fetched.in_memory) {
      described = CopyDescriptionBytes(
          listing, fetched.ansi ? PlainTextOfAnsi(fetched.bytes, true) : fetched.bytes);
    } else if (fetched.ansi) {
      described = CopyDescriptionBytes(listing, ExtractedAnsiText(fetched.file));
    } else {
      described = CopyDescription(listing, fetched.file);
    }
    CountListed(described ? Tally::kFromArchive : Tally::kUndescribed);
  } else {
    ImageSummary image = DescribeImage(full_name);
    if (!image.type_text.Empty()) {
      console.WriteLn("Assuming file is a: " + image.type_text);
      console.Write("Adding description to output file ... ");
      WriteImageLine(listing, image);
      console.WriteLn("done!");
      CountListed(Tally::kImage);
    } else if (Str255 sauce; SauceLines() && ReadSauceLine(full_name, SauceWidth(), sauce)) {
      console.WriteLn("Assuming file is a: SAUCE");
      console.Write("Adding description to output file ... ");
      listing.WriteLn(sauce);
      console.WriteLn("done!");
      CountListed(Tally::kImage);
    } else {
      console.Write("No description available for: ");
      WriteFullName(console, directory, entry.name);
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
  WriteFullName(console, directory, entry.name);
  console.WriteLn();
  WriteEntryPrefix(listing, entry);
  console.Write("No description available for: ");
  WriteFullName(console, directory, entry.name);
  console.WriteLn(".");
  listing.WriteLn("No description available.");
  CountListed(Tally::kUndescribed);
  // The sysop learns which file went undescribed, and why, as from a single-file run that
  // names it.
  Warn(FoundPathForMessage(entry),
       "path too long (a full path may hold at most 255 characters): listed without a "
       "description");
  WarnIfBlank(entry);
  WriteSeparatorLine();
}

}  // namespace tenvo
