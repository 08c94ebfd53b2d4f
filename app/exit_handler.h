// The exit handler: runs once at the end of every run and turns the exit code into the usage
// block and an error report on standard output.
#ifndef TENVO_APP_EXIT_HANDLER_H_
#define TENVO_APP_EXIT_HANDLER_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/short_string.h"

namespace tenvo {

struct FaultLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The message line of the report for an exit code from 1 to 254 (every message fits).
ShortString<79> ExitMessage(int exit_code, bool path_too_long);

// Writes the report for the exit code to the console. A path too long to carry has a message
// of its own, under the code of the file it named. A reason, when given, is one more line
// after the code's message that says what exactly stopped the run.
void ExitHandler(int exit_code, std::optional<FaultLocation> fault, bool path_too_long = false,
                 std::string_view reason = {});

}  // namespace tenvo

#endif  // TENVO_APP_EXIT_HANDLER_H_
