#include "base/stop.h"

#include <optional>
#include <string>

#include "app/exit_handler.h"
#include "app/listing_outcome.h"
#include "app/replaced_listing.h"
#include "base/io_error.h"
#include "base/sysop_report.h"
#include "dos/dos_services.h"
#include "runtime/text_file.h"

namespace tenvo {
namespace {

[[noreturn]] void EndRun(int code, std::optional<FaultLocation> fault, bool path_too_long = false,
                         const Str255& reason = Str255(), bool path_named = false,
                         bool by_break = false) {
  static bool ending = false;
  if (ending) DosTerminate(code);  // a fault inside the end itself: end at once
  ending = true;
  IoResult();
  // Whatever ends the run, text already written to the listing reaches the disk, and nothing
  // an extractor left outlives it.
  TextFile::FlushAllForStop();
  // A run that did not succeed leaves an old listing as it was, with --replace too.
  if (code != kExitSuccess) AbandonFreshListing();
  RemoveScratchFolder();
  ExitHandler(code, fault, path_too_long, reason.View());
  // The sysop's channel: what stopped the run, what became of the listing, and the counts
  // after any line of the run.
  ShortString<79> message = ExitMessage(code, path_too_long);
  RunEnd end;
  end.exit_code = code;
  end.reason = reason.Empty() ? message.View() : reason.View();
  end.reason_given = !reason.Empty() || (path_too_long && !path_named);
  Str255 stopped_by = by_break ? BreakName() : Str255();
  end.stopped_by = stopped_by.View();
  // A run that stopped before it got to the listing (a usage error, no file found) has
  // nothing to say of it; a run that got there says whether the listing changed.
  std::string listing = by_break || code == kExitIoCheck ? ListingOutcome() : std::string();
  end.listing = listing;
  end.entries_in_place = code == kExitSuccess || EntriesInPlace();
  WriteRunEnd(end);
  DosTerminate(code);
}

}  // namespace

void Stop(int code) {
  EndRun(code, std::nullopt);
}

void StopPathTooLong(int code) {
  EndRun(code, std::nullopt, true);
}

void StopPathTooLong(int code, std::string_view host_path) {
  NoteHostFailure(host_path, "path too long (a full path may hold at most 255 characters)");
  EndRun(code, std::nullopt, true, Str255(), true);
}

void StopWithReason(int code, const Str255& reason) {
  EndRun(code, std::nullopt, false, reason);
}

void StopOnBreak() {
  EndRun(kExitUsage, std::nullopt, false, Str255(), false, true);
}

void StopOnFault(int code, std::uint16_t segment, std::uint16_t offset) {
  EndRun(code, FaultLocation{segment, offset});
}

}  // namespace tenvo
