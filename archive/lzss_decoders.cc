// LArc's two LZSS methods, whose matches name a place in a ring of the bytes written so far
// rather than a distance back.
//
// -lzs-: a 1 bit and an 8-bit literal, or a 0 bit, an 11-bit place in a 2 KiB ring and a
// 4-bit length less 2; writing starts at 17 bytes before the ring's end, the ring filled with
// spaces. -lz5-: a flag byte whose bits, low first, say literal (1, one byte) or match (0, two
// bytes: the place's low 8 bits, then its high 4 bits above the length less 3) over a 4 KiB
// ring, writing from 18 bytes before its end, the ring first filled with a fixed pattern (13 of
// each byte value, the values up, the values down, 128 zeros, 110 spaces, 18 zeros).
#include <cstring>

#include "archive/bit_reader.h"
#include "archive/member_decoders.h"

namespace tenvo {
namespace {

template <std::size_t kSize>
class Ring {
 public:
  explicit Ring(std::size_t start) : at_(start) {}
  std::uint8_t* bytes() { return bytes_; }
  void Put(std::uint8_t byte, std::string& out) {
    bytes_[at_] = byte;
    at_ = (at_ + 1) % kSize;
    out.push_back(static_cast<char>(byte));
  }
  void Copy(std::size_t place, std::size_t count, std::string& out, std::size_t limit) {
    for (std::size_t i = 0; i < count && out.size() < limit; ++i) {
      Put(bytes_[(place + i) % kSize], out);
    }
  }

 private:
  std::uint8_t bytes_[kSize];
  std::size_t at_;
};

}  // namespace

bool DecodeLzs(std::span<const std::uint8_t> packed, std::size_t listed_size, std::string& out) {
  out.clear();
  Ring<2048> ring(2048 - 17);
  std::memset(ring.bytes(), ' ', 2048);
  BitReader bits(packed);
  while (out.size() < listed_size) {
    if (bits.Exhausted()) return false;
    if (bits.Take(1) == 1) {
      ring.Put(static_cast<std::uint8_t>(bits.Take(8)), out);
    } else {
      std::size_t place = bits.Take(11);
      ring.Copy(place, bits.Take(4) + 2, out, listed_size + 1);
    }
  }
  return true;
}

bool DecodeLz5(std::span<const std::uint8_t> packed, std::size_t listed_size, std::string& out) {
  out.clear();
  Ring<4096> ring(4096 - 18);
  std::uint8_t* p = ring.bytes();
  for (int i = 0; i < 256; ++i) p = static_cast<std::uint8_t*>(std::memset(p, i, 13)) + 13;
  for (int i = 0; i < 256; ++i) *p++ = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 256; ++i) *p++ = static_cast<std::uint8_t>(255 - i);
  p = static_cast<std::uint8_t*>(std::memset(p, 0, 128)) + 128;
  std::memset(p, ' ', 110);
  std::memset(p + 110, 0, 18);
  std::size_t at = 0;
  auto next = [&](unsigned& byte) {
    if (at >= packed.size()) return false;
    byte = packed[at++];
    return true;
  };
  unsigned flags = 0;
  int left = 0;
  while (out.size() < listed_size) {
    if (left == 0) {
      if (!next(flags)) return false;
      left = 8;
    }
    unsigned first = 0, second = 0;
    if (!next(first)) return false;
    if ((flags & 1) != 0) {
      ring.Put(static_cast<std::uint8_t>(first), out);
    } else {
      if (!next(second)) return false;
      ring.Copy(first | (second & 0xF0) << 4, (second & 0x0F) + 3, out, listed_size + 1);
    }
    flags >>= 1;
    --left;
  }
  return true;
}

}  // namespace tenvo
