// The command line: options first, then the two arguments. Options begin with "--" and come
// before the arguments; "--" ends them, so a file area whose name begins with "--" can still
// be named.
#ifndef TENVO_APP_COMMAND_LINE_H_
#define TENVO_APP_COMMAND_LINE_H_

#include "base/short_string.h"

namespace tenvo {

// Ten minutes: a nightly run over a large area may hold the listing that long, and an upload
// hook that waits for it still lists its upload.
constexpr int kDefaultWaitSeconds = 600;
// A day, the most --wait takes: a longer wait is a slip of the typing hand.
constexpr int kMostWaitSeconds = 86400;

struct CommandLine {
  bool help = false;     // --help
  bool version = false;  // --version
  bool replace = false;  // --replace
  bool quiet = false;    // --quiet, -q: no console report
  // --wait SECONDS: how long to wait for another run that writes the listing.
  int wait_seconds = kDefaultWaitSeconds;
  // --config FILE: the configuration file to read instead of the one beside the program,
  // in DOS form as the host gave it.
  bool config_given = false;
  Str255 config;
  // Set when the options are not understood (an unknown "--word", --config without its file,
  // --wait without a whole number of seconds): that argument as given, and what is wrong with
  // it. The run is then a usage error.
  bool bad = false;
  Str255 bad_option;
  Str255 bad_reason;
  bool bad_missing_file = false;  // --config was the last word: it needs a FILE
  // Where the two arguments begin among ArgumentText's, and how many there are after the
  // options.
  int first_argument = 1;
  int argument_count = 0;
};

// Reads the options from the arguments given to SetArguments.
CommandLine ReadCommandLine();

}  // namespace tenvo

#endif  // TENVO_APP_COMMAND_LINE_H_
