/*
 * Computes a location by subtraction and masking: a distance of 0x12345 gives segment 1, offset
 * 0x2345, and an address below the load address gives 0:0.
 */
#include "dos/fault_handler.h"

namespace tenvo {

void FaultLocation(std::uintptr_t pc, std::uintptr_t load_address, std::uint16_t& segment,
                   std::uint16_t& offset) {
  std::uintptr_t distance = pc >= load_address ? pc - load_address : 0;
  segment = static_cast<std::uint16_t>((distance >> 16) & 0xFFFF);
  offset = static_cast<std::uint16_t>(distance & 0xFFFF);
}

}  // namespace tenvo
