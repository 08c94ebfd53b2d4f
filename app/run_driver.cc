#include "app/run_driver.h"

#include <string>

#include "app/command_line.h"
#include "app/listing_guard.h"
#include "app/listing_outcome.h"
#include "app/option_texts.h"
#include "app/replaced_listing.h"
#include "base/stop.h"
#include "base/sysop_report.h"
#include "config/config_file.h"
#include "dos/dos_services.h"
#include "dos/fault_handler.h"
#include "dos/listing_files.h"
#include "listing/entry_prefix.h"
#include "listing/listing_style.h"
#include "listing/process_file.h"
#include "runtime/console.h"
#include "runtime/file_helpers.h"
#include "runtime/path_helpers.h"
#include "runtime/text_file.h"

namespace tenvo {
namespace {

constexpr const char* kTitle =
    "Tenvo v1.00 - Free DOS utility: Create a descriptive list of specified files.";
constexpr const char* kCredit = "Written by Orlan; this edition runs on " TENVO_BUILT_FOR ".";

void OnUserBreak() {
  StopOnBreak();
}

// A usage error: what was wrong, and how to run the program, on the sysop's channel too, so
// that a log tells a typing error from a break.
[[noreturn]] void StopOnUsageError(const CommandLine& command_line) {
  if (command_line.bad_missing_file) {
    WriteSysopLine("--config needs a FILE");
  } else if (command_line.bad) {
    std::string what =
        command_line.bad_reason.Empty() ? "unknown option" : command_line.bad_reason.ToStd();
    WriteSysopLine(command_line.bad_option.ToStd() + ": " + what);
  } else {
    WriteSysopLine("two arguments expected, got " + std::to_string(command_line.argument_count));
  }
  WriteSysopLine(
      "usage: tenvo [OPTIONS] <files_to_query> <text_file_output> (tenvo --help lists the "
      "options)");
  Stop(kExitUsage);
}

// An argument as a full specification. One that does not fit, as typed or as a full path,
// ends the run with the code, naming it: cut short, it would name another file. So does one
// the host has no DOS path for. The files to query are reached through the search, which ties
// the name it shows to the host's; a path the file operations take as it is (the listing's)
// must also fit whole in the bytes they hold.
FileSpec ResolveArgument(int n, int code, bool taken_as_it_is) {
  Str255 unsupported = UnsupportedPathReason(ArgumentText(n));
  if (!unsupported.Empty()) StopWithReason(code, unsupported);
  std::string argument = ArgumentWhole(n);
  FileSpec spec;
  if (ShownLength(argument) <= Str255::kCapacity) spec = ResolveFileSpec(argument);
  if (!spec.fits || (taken_as_it_is && spec.spelled.size() > Str255::kCapacity)) {
    StopPathTooLong(code, WholePathForMessage(argument));
  }
  return spec;
}

}  // namespace

void RunTenvo() {
  SetSysopWriter(SysopWrite);
  InstallFaultHandlers();
  SetBreakHandler(OnUserBreak);
  InstallBreakSignals();

  TextFile& console = TextFile::Console();
  CommandLine command_line = ReadCommandLine();
  // Asked for help or the version, the sysop gets that alone, as from any other tool.
  if (!command_line.bad && (command_line.help || command_line.version)) {
    if (command_line.help) {
      WriteHelp(HostPathForMessage(command_line.config_given ? command_line.config
                                                             : ConfigFilePathAsSpelled()));
    } else {
      WriteVersion();
    }
    Stop(kExitSuccess);
  }
  // Quiet, the run still says on standard error what went wrong; only the report is dropped.
  if (command_line.quiet) TextFile::QuietConsole();
  console.WriteLn(kTitle);
  console.WriteLn(kCredit);
  WriteSeparatorLine();
  if (command_line.bad || command_line.argument_count != 2) StopOnUsageError(command_line);

  if (command_line.config_given) {
    LoadConfigurationFrom(command_line.config, true);
  } else {
    LoadConfiguration();
  }
  FileSpec input = ResolveArgument(command_line.first_argument, kExitNoFiles, false);

  // The file operations take each argument as the user spelled it, so that of two names
  // that differ only in letter case the one typed wins. A name that names a file is that
  // file, whatever characters it holds: an upload hook's "b*.zip" is one upload.
  FileEntry entry;
  SetSearchOrder(CurrentListingStyle().directory_order ? SearchOrder::kDirectory
                                                       : SearchOrder::kName);
  FindFirstEntry(input.spelled, kAttrArchive, entry,
                 input.directory_given ? SearchNames::kPattern : SearchNames::kLiteralFirst);
  if (DosErrorCode() != 0) Stop(kExitNoFiles);

  FileSpec listing_spec = ResolveArgument(command_line.first_argument + 1, kExitIoCheck, true);
  // A directory would be taken for the pattern of every file in it, which cannot be created:
  // the sysop hears which path it was and why, as for any other listing that cannot be made.
  Str255 listing_argument = ArgumentText(command_line.first_argument + 1);
  if (IsDirectory(listing_argument)) {
    NoteHostFailure(HostPathForMessage(listing_argument), "is a directory, not a listing file");
    Stop(kExitIoCheck);
  }
  NoteListingNamed(listing_spec.spelled, FileExists(listing_spec.spelled));
  // Extractors run, and description files appear, in a folder of the run's own: never in the
  // sysop's current directory, which may be the file area itself, another run's, or one this
  // account cannot write.
  Str255 no_folder = MakeScratchFolder();
  if (!no_folder.Empty()) StopWithReason(kExitIoCheck, no_folder);
  // One writer at a time: from before the listing is read until its last byte is on the disk
  // (the lock goes only with the process), so that an upload hook's entry is never lost to a
  // nightly --replace, nor two hooks' entries mixed.
  ListingLock lock = LockListing(listing_spec.spelled, command_line.wait_seconds);
  if (lock == ListingLock::kBusy || lock == ListingLock::kInUse) {
    StopListingBusy(listing_spec.spelled, lock == ListingLock::kInUse, command_line.wait_seconds);
  }
  static TextFile listing;
  listing.UseLfLineEnds(CurrentListingStyle().lf_line_ends);
  // A listing the lock made is new: it gets its header as any listing this run creates.
  bool listing_exists = lock != ListingLock::kMade && FileExists(listing_spec.spelled);
  NoteListingNamed(listing_spec.spelled, listing_exists);
  if (listing_exists) RefuseListingThatIsNotText(listing_spec.spelled);
  if (command_line.replace) {
    if (listing_exists) NoteListingIdentity(listing_spec.spelled);
    StartFreshListing(listing, listing_spec.spelled, listing_exists, lock == ListingLock::kMade);
    NoteListingReplaced();
    NoteListingFile(FreshFileIdentity());
    if (CurrentListingStyle().header) WriteListingHeader(listing);
  } else if (listing_exists) {
    listing.Assign(listing_spec.spelled);
    listing.Append();
    CheckIo();
    NoteListingOpened(listing, false);
    NoteListingIdentity(listing_spec.spelled);
  } else {
    listing.Assign(listing_spec.spelled);
    listing.Rewrite();
    CheckIo();
    NoteListingOpened(listing, true);
    NoteListingIdentity(listing_spec.spelled);
    if (CurrentListingStyle().header) WriteListingHeader(listing);
  }

  do {
    if (input.directory.Length() + entry.name.Length() > Str255::kCapacity) {
      ListWithoutPath(input.directory, listing, entry);
    } else {
      Str255 full_name = input.directory + entry.name;
      // The listing itself may be among the matches, even when this run created it, and
      // under another spelling or through a linked folder: it is known by its identity alone,
      // so that an upload spelled like it ("FILES.BBS" beside "files.bbs") is listed.
      if (!IsTheListing(full_name)) {
        ProcessFile(full_name, listing, entry);
      }
    }
    FindNextEntry(entry);
  } while (DosErrorCode() == 0);

  listing.Commit();
  listing.Close();
  CheckIo();
  if (command_line.replace) PutFreshListingInPlace(listing_spec.spelled, command_line.wait_seconds);
  console.WriteLn("Mission accomplished!");
  Stop(kExitSuccess);
}

}  // namespace tenvo
