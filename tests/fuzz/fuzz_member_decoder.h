// One fuzz body for the in-process member decoders: the first two bytes (little-endian) are
// the listed size, the rest the packed data. A decoder on any bytes ends, never holds more
// than one byte past the listed size, and a member it accepts has exactly that size.
#ifndef TENVO_TESTS_FUZZ_FUZZ_MEMBER_DECODER_H_
#define TENVO_TESTS_FUZZ_FUZZ_MEMBER_DECODER_H_

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "archive/arc_decoders.h"
#include "archive/member_decoders.h"

namespace tenvo::fuzz {

inline int FuzzMemberDecoder(const std::uint8_t* data, std::size_t size, MemberDecoder decode) {
  if (size < 2) return 0;
  std::size_t listed = data[0] | (data[1] << 8);
  std::string out;
  bool decoded = decode(std::span(data + 2, size - 2), listed, out);
  if (out.size() > listed + 1) std::abort();
  if (decoded && out.size() != listed) std::abort();
  return 0;
}

}  // namespace tenvo::fuzz

#endif  // TENVO_TESTS_FUZZ_FUZZ_MEMBER_DECODER_H_
