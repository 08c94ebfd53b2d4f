// Fatal faults of the program itself, caught by signal handlers on an alternate stack so
// that stack exhaustion is caught too.
#include <signal.h>
#include <ucontext.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/stop.h"
#include "dos/fault_handler.h"

extern "C" char __executable_start;  // where the program's code was loaded

namespace tenvo {
namespace {

alignas(16) char alternate_stack[64 * 1024];

struct Registers {
  std::uintptr_t pc = 0;
  std::uintptr_t sp = 0;
};

Registers RegistersOf(void* context) {
  Registers r;
  auto* uc = static_cast<ucontext_t*>(context);
  if (uc == nullptr) return r;
#if defined(__x86_64__)
  r.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  r.sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  r.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
  r.sp = static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#endif
  return r;
}

void LocationOf(std::uintptr_t pc, std::uint16_t& segment, std::uint16_t& offset) {
  FaultLocation(pc, reinterpret_cast<std::uintptr_t>(&__executable_start), segment, offset);
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
  Registers r = RegistersOf(context);
  int code = kFaultMemory;
  if (signal_number == SIGFPE) {
    code = info->si_code == FPE_INTDIV ? kFaultDivisionByZero : kFaultArithmetic;
  } else if (signal_number == SIGSEGV && r.sp != 0) {
    // A fault just below the stack pointer is the stack running out.
    auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (address < r.sp + 256 && address + 256 * 1024 > r.sp) code = kFaultStackExhausted;
  }
  std::uint16_t segment = 0, offset = 0;
  LocationOf(r.pc, segment, offset);
  StopOnFault(code, segment, offset);
}

void OnOutOfMemory() {
  std::uint16_t segment = 0, offset = 0;
  LocationOf(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)), segment, offset);
  StopOnFault(kFaultOutOfMemory, segment, offset);
}

}  // namespace

void InstallFaultHandlers() {
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = alternate_stack;
  ss.ss_size = sizeof alternate_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnFault;
  sigemptyset(&sa.sa_mask);
  // A second fault while the report is written ends the process the platform's way.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(s, &sa, nullptr);
  std::set_new_handler(OnOutOfMemory);
}

}  // namespace tenvo
