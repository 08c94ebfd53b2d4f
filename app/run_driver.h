// The run driver: the program's entry point and its only loop.
#ifndef TENVO_APP_RUN_DRIVER_H_
#define TENVO_APP_RUN_DRIVER_H_

namespace tenvo {

// Runs the whole program on the arguments given to SetArguments; never returns.
[[noreturn]] void RunTenvo();

}  // namespace tenvo

#endif  // TENVO_APP_RUN_DRIVER_H_
