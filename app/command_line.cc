#include "app/command_line.h"

#include "dos/dos_services.h"

namespace tenvo {
namespace {

// A whole number of seconds, 0 to kMostWaitSeconds; -1 for anything else.
int SecondsIn(const Str255& word) {
  if (word.Empty() || word.Length() > 6) return -1;
  int seconds = 0;
  for (char c : word.View()) {
    if (c < '0' || c > '9') return -1;
    seconds = seconds * 10 + (c - '0');
  }
  return seconds <= kMostWaitSeconds ? seconds : -1;
}

}  // namespace

CommandLine ReadCommandLine() {
  CommandLine line;
  int count = ArgumentCount();
  int n = 1;
  while (n <= count) {
    Str255 word = ArgumentText(n);
    if (word == "-q") {
      line.quiet = true;
      ++n;
      continue;
    }
    bool host_help = AsksForHostHelp(word);
    // Every word before the arguments that starts with a dash is an option: a mistyped one
    // ("-replace", "-x") is a usage error, never taken for the files to query. A file area
    // whose name starts with a dash comes after "--".
    if (!word.View().starts_with("-") && !host_help) break;
    ++n;
    if (word == "--") break;
    if (word == "--help" || host_help) {
      line.help = true;
    } else if (word == "--version") {
      line.version = true;
    } else if (word == "--replace") {
      line.replace = true;
    } else if (word == "--quiet") {
      line.quiet = true;
    } else if (word == "--wait") {
      int seconds = n <= count ? SecondsIn(ArgumentText(n)) : -1;
      if (seconds < 0) {
        if (!line.bad) {
          line.bad_option = n <= count ? word + " " + ArgumentText(n) : word;
          line.bad_reason = "not a whole number of seconds from 0 to 86400";
        }
        line.bad = true;
      } else {
        line.wait_seconds = seconds;
      }
      if (n <= count) ++n;
    } else if (word == "--config" && n <= count) {
      line.config_given = true;
      line.config = ArgumentText(n);
      ++n;
    } else {
      if (!line.bad) {
        line.bad_option = word;
        line.bad_missing_file = word == "--config";
      }
      line.bad = true;
    }
  }
  line.first_argument = n;
  line.argument_count = count - n + 1;
  return line;
}

}  // namespace tenvo
