#include "app/command_line.h"

#include "dos/dos_services.h"

namespace tenvo {

CommandLine ReadCommandLine() {
  CommandLine line;
  int count = ArgumentCount();
  int n = 1;
  while (n <= count) {
    Str255 word = ArgumentText(n);
    bool host_help = AsksForHostHelp(word);
    if (!word.View().starts_with("--") && !host_help) break;
    ++n;
    if (word == "--") break;
    if (word == "--help" || host_help) {
      line.help = true;
    } else if (word == "--version") {
      line.version = true;
    } else if (word == "--replace") {
      line.replace = true;
    } else if (word == "--config" && n <= count) {
      line.config_given = true;
      line.config = ArgumentText(n);
      ++n;
    } else {
      if (!line.bad) line.bad_option = word;
      line.bad = true;
    }
  }
  line.first_argument = n;
  line.argument_count = count - n + 1;
  return line;
}

}  // namespace tenvo
