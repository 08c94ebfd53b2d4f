// Fatal run-time faults of the program itself (memory faults, arithmetic faults, stack
// exhaustion, out of memory) reach the stop operation with their own exit code.
#ifndef TENVO_DOS_FAULT_HANDLER_H_
#define TENVO_DOS_FAULT_HANDLER_H_

namespace tenvo {

constexpr int kFaultDivisionByZero = 200;
constexpr int kFaultStackExhausted = 202;
constexpr int kFaultOutOfMemory = 203;
constexpr int kFaultArithmetic = 207;
constexpr int kFaultMemory = 216;

void InstallFaultHandlers();

}  // namespace tenvo

#endif  // TENVO_DOS_FAULT_HANDLER_H_
