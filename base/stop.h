// The stop operation: end the run now with an exit code. The exit handler runs first, then
// the process ends with the code.
#ifndef TENVO_BASE_STOP_H_
#define TENVO_BASE_STOP_H_

#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace tenvo {

constexpr int kExitSuccess = 0;
constexpr int kExitNoFiles = 2;
constexpr int kExitIoCheck = 7;
constexpr int kExitUsage = 255;

[[noreturn]] void Stop(int code);
// A path that does not fit in a text: the run ends with the code and says so, rather than go
// on with the path cut into another.
[[noreturn]] void StopPathTooLong(int code);
// The same, naming the path on the sysop's channel by its host path.
[[noreturn]] void StopPathTooLong(int code, std::string_view host_path);
// Ends the run with the code, and a line for the report that says what exactly stopped it.
[[noreturn]] void StopWithReason(int code, const Str255& reason);
// A user break (Ctrl-C, SIGTERM, SIGHUP): the run ends with kExitUsage, and the sysop's channel
// names what stopped it.
[[noreturn]] void StopOnBreak();
// A fatal run-time fault at the given location; the exit handler writes its report.
[[noreturn]] void StopOnFault(int code, std::uint16_t segment, std::uint16_t offset);

}  // namespace tenvo

#endif  // TENVO_BASE_STOP_H_
