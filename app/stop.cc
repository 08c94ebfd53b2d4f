#include "base/stop.h"

#include <optional>

#include "app/exit_handler.h"
#include "app/replaced_listing.h"
#include "base/io_error.h"
#include "base/sysop_report.h"
#include "dos/dos_services.h"
#include "runtime/text_file.h"

namespace tenvo {
namespace {

[[noreturn]] void EndRun(int code, std::optional<FaultLocation> fault, bool path_too_long = false,
                         const Str255& reason = Str255(), bool path_named = false) {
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
  // The sysop's channel: what stopped the run, and the counts after any warning or error.
  bool reason_given = !reason.Empty() || (path_too_long && !path_named);
  WriteRunEnd(code, reason.Empty() ? ExitMessage(code, path_too_long).View() : reason.View(),
              reason_given);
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

void StopOnFault(int code, std::uint16_t segment, std::uint16_t offset) {
  EndRun(code, FaultLocation{segment, offset});
}

}  // namespace tenvo
