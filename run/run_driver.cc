/*
 * Runs the program from the banner to the exit code: it resolves the two arguments, creates or
 * extends the listing and hands the matches of the first argument to ProcessFile. The DOS error
 * code is shared by the file calls, so it is read right after each search, before another call can
 * replace it. There is no normal return; the run ends in Stop.
 */
#include "run/run_driver.h"

#include "archive/extractor_table.h"
#include "listing/entry_prefix.h"
#include "listing/process_file.h"
#include "run/console.h"
#include "dos/dos_services.h"
#include "dos/fault_handler.h"
#include "run/file_helpers.h"
#include "run/path_helpers.h"
#include "run/stop.h"
#include "run/text_file.h"

namespace tenvo {
namespace {

constexpr const char* kTitle =
    "Tenvo v1.00 - Free DOS utility: Create a descriptive list of specified files.";
constexpr const char* kCredit = "Written by Orlan; this edition runs on " TENVO_BUILT_FOR ".";

void OnUserBreak() {
  Stop(kExitUsage);
}

}  // namespace

void RunTenvo() {
  InstallFaultHandlers();
  SetBreakHandler(OnUserBreak);
  InstallBreakSignals();

  TextFile& console = TextFile::Console();
  console.WriteLn(kTitle);
  console.WriteLn(kCredit);
  WriteSeparatorLine();
  if (ArgumentCount() != 2) Stop(kExitUsage);

  LoadExtractorTable();
  FileSpec input = ResolveFileSpec(ArgumentText(1));

  FileEntry entry;
  // The search comes before the listing is opened, so a specification without matches leaves no
  // new listing behind.
  FindFirstEntry(input.full, kAttrArchive, entry);
  if (DosErrorCode() != 0) Stop(kExitNoFiles);

  Str79 listing_name = ResolveFileSpec(ArgumentText(2)).full;
  static TextFile listing;
  listing.Assign(listing_name);
  if (FileExists(listing_name)) {
    listing.Append();
    CheckIo();
  } else {
    listing.Rewrite();
    CheckIo();
    WriteListingHeader(listing);
  }

  do {
    Str79 full_name = input.directory + entry.name;
    // The listing itself may be among the matches, even when this run created it.
    if (!(full_name == listing_name)) ProcessFile(full_name, listing, entry);
    FindNextEntry(entry);
  } while (DosErrorCode() == 0);

  listing.Close();
  // Closing writes the last buffered text, so a failure of that write shows only here.
  CheckIo();
  console.WriteLn("Mission accomplished!");
  Stop(kExitSuccess);
}

}  // namespace tenvo
