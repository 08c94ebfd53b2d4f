// The stop operation: end the run now with an exit code. The exit handler runs first, then
// the process ends with the code.
#ifndef TENVO_RUN_STOP_H_
#define TENVO_RUN_STOP_H_

#include <cstdint>

#include "run/short_string.h"

namespace tenvo {

constexpr int kExitSuccess = 0;
constexpr int kExitNoFiles = 2;
constexpr int kExitIoCheck = 7;
constexpr int kExitUsage = 255;

[[noreturn]] void Stop(int code);
// The same, with a line for the report that says what exactly stopped the run.
[[noreturn]] void StopWithReason(int code, const Str255& reason);
// A fatal run-time fault at the given location; the exit handler writes its report.
[[noreturn]] void StopOnFault(int code, std::uint16_t segment, std::uint16_t offset);

}  // namespace tenvo

#endif  // TENVO_RUN_STOP_H_
