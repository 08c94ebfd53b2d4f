// The LZH-type decoders on any bytes: the first byte picks the decoder, the next three give
// the listed size (little-endian), the rest is the packed data. Each decoder ends and writes
// at most one byte past the listed size.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "archive/member_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tenvo::MemberDecoder;
  static const MemberDecoder kDecoders[] = {
      tenvo::DecodeStored,     tenvo::DecodeLh1,       tenvo::DecodeLh4, tenvo::DecodeLh5,
      tenvo::DecodeLh6,        tenvo::DecodeLh7,       tenvo::DecodeLzs, tenvo::DecodeLz5,
      tenvo::DecodeArjHuffman, tenvo::DecodeArjFastest};
  if (size < 4) return 0;
  MemberDecoder decode = kDecoders[data[0] % std::size(kDecoders)];
  std::size_t listed = data[1] | (data[2] << 8) | (data[3] << 16);
  listed %= 256 * 1024 + 1;  // the largest member read in process
  std::string out;
  decode(std::span<const std::uint8_t>(data + 4, size - 4), listed, out);
  if (out.size() > listed + 1) std::abort();
  return 0;
}
