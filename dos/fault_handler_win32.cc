// Fatal faults of the program itself, caught as structured exceptions. The stack keeps a
// reserve for the handler, so that stack exhaustion is caught too.
#include <windows.h>
#undef GetCurrentDirectory  // a DOS service of that name is declared below

#include <cstdint>
#include <new>

#include "base/stop.h"
#include "dos/fault_handler.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // where the program's image was loaded

namespace tenvo {
namespace {

void LocationOf(std::uintptr_t pc, std::uint16_t& segment, std::uint16_t& offset) {
  FaultLocation(pc, reinterpret_cast<std::uintptr_t>(&__ImageBase), segment, offset);
}

// The fault's exit code, or 0 for an exception that is no fault of the program (a C++
// exception on its way, a debugger's break).
int CodeOf(DWORD exception) {
  switch (exception) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return kFaultDivisionByZero;
    case EXCEPTION_STACK_OVERFLOW:
      return kFaultStackExhausted;
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
      return kFaultArithmetic;
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
      return kFaultMemory;
    default:
      return 0;
  }
}

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  int code = CodeOf(record->ExceptionCode);
  if (code == 0) return EXCEPTION_CONTINUE_SEARCH;
  static volatile LONG reporting = 0;
  // A second fault while the report is written ends the process the platform's way.
  if (InterlockedExchange(&reporting, 1) != 0) return EXCEPTION_CONTINUE_SEARCH;
  std::uint16_t segment = 0, offset = 0;
  LocationOf(reinterpret_cast<std::uintptr_t>(record->ExceptionAddress), segment, offset);
  StopOnFault(code, segment, offset);
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnOutOfMemory() {
  std::uint16_t segment = 0, offset = 0;
  LocationOf(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)), segment, offset);
  StopOnFault(kFaultOutOfMemory, segment, offset);
}

}  // namespace

void InstallFaultHandlers() {
  ULONG reserve = 64 * 1024;
  SetThreadStackGuarantee(&reserve);
  // First in line, on the faulting thread and its reserve: nothing in the program handles
  // these exceptions itself.
  AddVectoredExceptionHandler(1, OnFault);
  std::set_new_handler(OnOutOfMemory);
}

}  // namespace tenvo
