#include "app/exit_handler.h"

#include "base/io_error.h"
#include "dos/dos_services.h"
#include "runtime/text_file.h"
#include "runtime/text_helpers.h"

namespace tenvo {

ShortString<79> ExitMessage(int exit_code, bool path_too_long) {
  if (path_too_long) return "Path too long.  A full path may hold at most 255 characters.";
  switch (exit_code) {
    case 2:
      return "No files found.  First parameter must be a valid file specification.";
    case 7:
      return "File handling error.  Text file is most likely incomplete - or nonexistent.";
    default:
      return "Unknown error.";
  }
}

void ExitHandler(int exit_code, std::optional<FaultLocation> fault, bool path_too_long,
                 std::string_view reason) {
  // A failure still latched from the run must not swallow the report.
  IoResult();
  TextFile& console = TextFile::Console();
  if (exit_code > 0) {
    console.WriteLn("Usage:    Tenvo <files_to_query> <text_file_output>");
    console.WriteLn("Example:  Tenvo c:\\download\\*.* files.bbs");
    console.WriteLn();
    console.WriteLn("Note: DOS wildcards may be used when specifying the files to query.");
    console.WriteLn();
  }
  if (fault) {
    console.WriteLn(
        "An unanticipated error occurred, please contact Orlan with the following data:");
    console.WriteLn("Address = " + DecimalText(fault->segment) + ":" + DecimalText(fault->offset));
    console.WriteLn("Code    = " + DecimalText(exit_code));
    return;
  }
  if (exit_code >= 1 && exit_code <= 254) {
    ShortString<79> message = ExitMessage(exit_code, path_too_long);
    console.WriteLn("Error encountered, number " + DecimalText(exit_code) + ":");
    console.WriteLn(message);
    if (!reason.empty()) {
      // A reason names files by their host paths, as the host spells them.
      ConsoleTextIsHosts(true);
      console.WriteLn(reason);
      ConsoleTextIsHosts(false);
    }
  }
}

}  // namespace tenvo
