// The LZW methods: ARC's crunched (method 8, 9 to 12 bits, its data after a byte giving the
// 12, then ARC's runs) and squashed (method 9, 9 to 13 bits), both in the manner of Unix
// compress, and ZOO's (9 to 13 bits, with an end code).
//
// Codes are read from each byte's low bit up. Code 256 clears the table and starts again at 9
// bits; each code after the first adds the string of the code before it and the first byte of
// its own, and the width grows by one bit once the next entry would not fit. The compress
// manner writes codes in groups of eight of one width: a change of width, or a clear, skips to
// the end of the group.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "archive/arc_decoders.h"
#include "archive/member_output.h"

namespace tenvo {
namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kZooEnd = 257;
constexpr int kFirstWidth = 9;
constexpr int kMostBits = 13;

struct LzwStyle {
  int max_bits;
  bool compress_groups;  // compress's groups of eight codes
  bool end_code;         // ZOO's 257 ends the data
};

class LsbBits {
 public:
  explicit LsbBits(std::span<const std::uint8_t> data) : data_(data) {}
  // The next WIDTH bits, or false when the data has fewer.
  bool Get(int width, unsigned& value) {
    if (position_ + static_cast<std::size_t>(width) > data_.size() * 8) return false;
    value = 0;
    for (int i = 0; i < width; ++i, ++position_) {
      value |= ((data_[position_ >> 3] >> (position_ & 7)) & 1u) << i;
    }
    return true;
  }
  void Skip(std::size_t bits) { position_ += bits; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
};

template <typename Sink>
bool DecodeLzw(std::span<const std::uint8_t> packed, const LzwStyle& style, Sink& sink) {
  static std::uint16_t prefix[1 << kMostBits];
  static std::uint8_t suffix[1 << kMostBits];
  static std::uint8_t stack[1 << kMostBits];
  const unsigned first_free = style.end_code ? 258 : 257;
  const unsigned table_size = 1u << style.max_bits;
  LsbBits bits(packed);
  int width = kFirstWidth;
  unsigned next_free = first_free;
  int in_group = 0;  // codes read in the current group of eight
  bool first = true;
  unsigned previous = 0;
  std::uint8_t first_byte = 0;
  auto restart_group = [&](int old_width) {
    if (style.compress_groups && in_group > 0) {
      bits.Skip(static_cast<std::size_t>(8 - in_group) * static_cast<std::size_t>(old_width));
    }
    in_group = 0;
  };
  for (;;) {
    if (!first && next_free >= (1u << width) && width < style.max_bits) {
      restart_group(width);
      ++width;
    }
    unsigned code = 0;
    if (!bits.Get(width, code)) return !style.end_code;  // compress's data simply ends
    in_group = (in_group + 1) % 8;
    if (code == kClear) {
      restart_group(width);
      width = kFirstWidth;
      next_free = first_free;
      first = true;
      continue;
    }
    if (style.end_code && code == kZooEnd) return true;
    if (first) {
      if (code > 255) return false;
      first = false;
      previous = code;
      first_byte = static_cast<std::uint8_t>(code);
      if (!sink.Put(first_byte)) return false;
      continue;
    }
    // The string, last byte first; a code one past the table is the previous string and its
    // own first byte.
    unsigned depth = 0;
    unsigned walk = code;
    if (code >= next_free) {
      if (code > next_free || next_free >= table_size) return false;
      stack[depth++] = first_byte;
      walk = previous;
    }
    while (walk > 255) {
      if (depth >= table_size) return false;
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    first_byte = static_cast<std::uint8_t>(walk);
    stack[depth++] = first_byte;
    while (depth > 0) {
      if (!sink.Put(stack[--depth])) return false;
    }
    if (next_free < table_size) {
      prefix[next_free] = static_cast<std::uint16_t>(previous);
      suffix[next_free] = first_byte;
      ++next_free;
    }
    previous = code;
  }
}

}  // namespace

bool DecodeArcCrunched(std::span<const std::uint8_t> packed, std::size_t listed_size,
                       std::string& out) {
  BoundedOutput sink(out, listed_size);
  RunExpander runs(sink);
  if (packed.empty() || packed[0] != 12) return false;
  return DecodeLzw(packed.subspan(1), LzwStyle{12, true, false}, runs) && runs.Complete() &&
         sink.Exact();
}

bool DecodeArcSquashed(std::span<const std::uint8_t> packed, std::size_t listed_size,
                       std::string& out) {
  BoundedOutput sink(out, listed_size);
  return DecodeLzw(packed, LzwStyle{13, true, false}, sink) && sink.Exact();
}

bool DecodeZooLzw(std::span<const std::uint8_t> packed, std::size_t listed_size, std::string& out) {
  BoundedOutput sink(out, listed_size);
  return DecodeLzw(packed, LzwStyle{13, false, true}, sink) && sink.Exact();
}

}  // namespace tenvo
