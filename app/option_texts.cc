#include "app/option_texts.h"

#include <string>
#include <string_view>

#include "dos/dos_services.h"
#include "runtime/text_file.h"

namespace tenvo {

void WriteHelp(std::string_view config_path) {
  TextFile& console = TextFile::Console();
  // The examples and the quoting are the host's: what works in its shell.
  const HostHelpTexts& host = HelpTextsOfHost();
  console.WriteLn("Usage:    tenvo [OPTIONS] <files_to_query> <text_file_output>");
  console.Write("Example:  tenvo ");
  console.Write(host.example_folder);
  console.WriteLn(" files.bbs");
  console.WriteLn();
  console.WriteLn("Writes a FILES.BBS listing of the files to query: a directory, or a");
  for (std::string_view line : host.wildcard_lines) {
    if (!line.empty()) console.WriteLn(line);
  }
  console.WriteLn();
  console.WriteLn("Options (before the two arguments):");
  if (host.help_option.empty()) {
    console.WriteLn("  --help          show this text and exit");
  } else {
    // Both forms, padded to the column of the other options' texts.
    std::string forms = "  --help, " + std::string(host.help_option);
    console.WriteLn(forms + std::string(forms.size() < 18 ? 18 - forms.size() : 1, ' ') +
                    "show this text and exit");
  }
  console.WriteLn("  --version       show the version and the host, and exit");
  console.WriteLn("  --config FILE   read FILE instead of the configuration file below");
  console.WriteLn("  --replace       write the listing anew, in place only if the run succeeds");
  console.WriteLn("  --wait SECONDS  wait at most SECONDS (600) for another run writing the");
  console.WriteLn("                  listing; 0 gives up at once");
  console.WriteLn("  --quiet, -q     no console report (standard error stays as it is)");
  console.WriteLn("  --              end of the options");
  console.WriteLn();
  console.Write("Configuration file: ");
  // The host's own path, which a UTF-8 terminal shows as it is.
  ConsoleTextIsHosts(true);
  console.Write(config_path);
  ConsoleTextIsHosts(false);
  console.WriteLn();
  console.WriteLn();
  console.WriteLn("Problems, warnings and the counts of a run go to standard error; a run with");
  console.WriteLn("nothing to report leaves it empty. Exit codes: 0 success, 2 no file found,");
  console.WriteLn("7 a file could not be handled, 255 usage error or break.");
}

void WriteVersion() {
  TextFile& console = TextFile::Console();
  console.WriteLn("tenvo " TENVO_VERSION " (" TENVO_BUILT_FOR ")");
  console.WriteLn("Released under the MIT licence.");
}

}  // namespace tenvo
