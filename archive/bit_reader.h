// The bit readers of the LZH-type decoders: bits taken first from each byte's high end, and
// canonical prefix codes (shorter codes first, a length's codes in symbol order) read through
// a table of their first bits.
#ifndef TENVO_ARCHIVE_BIT_READER_H_
#define TENVO_ARCHIVE_BIT_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace tenvo {

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}

  // The next count bits (0 to 24) as a number, the first bit highest; past the end the
  // stream reads as zeros, which Exhausted tells.
  unsigned Peek(int count) {
    Fill();
    return count == 0 ? 0 : static_cast<unsigned>(bits_ >> (have_ - count)) & ((1u << count) - 1);
  }
  void Skip(int count) {
    have_ -= count;
    used_ += static_cast<std::size_t>(count);
  }
  unsigned Take(int count) {
    unsigned value = Peek(count);
    Skip(count);
    return value;
  }
  // True once more bits were taken than the data holds, and more than a table's lookahead.
  bool Exhausted() const { return used_ > data_.size() * 8 + 32; }

 private:
  void Fill() {
    while (have_ <= 56) {
      std::uint8_t byte = at_ < data_.size() ? data_[at_] : 0;
      ++at_;
      bits_ = (bits_ << 8) | byte;
      have_ += 8;
    }
  }

  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
  std::uint64_t bits_ = 0;
  int have_ = 0;
  std::size_t used_ = 0;
};

// A canonical prefix code of at most kMostSymbols symbols and codes of 1 to 16 bits, or a
// single symbol that takes no bits.
class PrefixCode {
 public:
  static constexpr int kMostSymbols = 512;
  static constexpr int kLongestCode = 16;

  // From each symbol's code length (0: not used). False when the lengths over-fill the code
  // space or one is longer than kLongestCode; a code that leaves room unused is kept, and a
  // bit pattern that reaches the room decodes to -1.
  bool Build(const std::uint8_t* lengths, int count);
  void BuildSingle(int symbol) { single_ = symbol; }
  // The next symbol, or -1.
  int Decode(BitReader& bits) const;

 private:
  static constexpr int kTableBits = 10;
  int single_ = -1;
  std::uint16_t counts_[kLongestCode + 1] = {};
  std::uint16_t symbols_[kMostSymbols] = {};
  // The symbol and length of each kTableBits-bit start whose code is no longer: symbol << 5
  // | length, 0 where the code is longer.
  std::uint16_t table_[1 << kTableBits] = {};
};

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_BIT_READER_H_
