// Fatal run-time faults of the program itself (memory faults, arithmetic faults, stack
// exhaustion, out of memory) reach the stop operation with their own exit code.
#ifndef TENVO_DOS_FAULT_HANDLER_H_
#define TENVO_DOS_FAULT_HANDLER_H_

#include <cstdint>

namespace tenvo {

constexpr int kFaultDivisionByZero = 200;
constexpr int kFaultStackExhausted = 202;
constexpr int kFaultOutOfMemory = 203;
constexpr int kFaultArithmetic = 207;
constexpr int kFaultMemory = 216;

void InstallFaultHandlers();

// The fault's location as segment and offset of the faulting code, counted from the
// program's load address: the 32-bit distance split into its high and low 16 bits.
void FaultLocation(std::uintptr_t pc, std::uintptr_t load_address, std::uint16_t& segment,
                   std::uint16_t& offset);

}  // namespace tenvo

#endif  // TENVO_DOS_FAULT_HANDLER_H_
