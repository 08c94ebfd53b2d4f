// Canonical prefix codes: codes are numbered from zero in order of length and, within a length,
// of symbol; a code of up to ten bits is found by one look at the table, a longer one by
// walking the lengths.
#include <algorithm>

#include "archive/bit_reader.h"

namespace tenvo {

bool PrefixCode::Build(const std::uint8_t* lengths, int count) {
  single_ = -1;
  std::fill(std::begin(counts_), std::end(counts_), 0);
  std::fill(std::begin(table_), std::end(table_), 0);
  if (count > kMostSymbols) return false;
  for (int s = 0; s < count; ++s) {
    if (lengths[s] > kLongestCode) return false;
    ++counts_[lengths[s]];
  }
  counts_[0] = 0;
  int room = 1;
  std::uint16_t offsets[kLongestCode + 2] = {};
  for (int length = 1; length <= kLongestCode; ++length) {
    room = room * 2 - counts_[length];
    if (room < 0) return false;
    offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + counts_[length]);
  }
  for (int s = 0; s < count; ++s) {
    if (lengths[s] != 0) symbols_[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
  }
  // The table: each code of kTableBits or fewer fills every start it begins.
  unsigned code = 0;
  int index = 0;
  for (int length = 1; length <= kTableBits; ++length) {
    for (int i = 0; i < counts_[length]; ++i, ++code, ++index) {
      unsigned first = code << (kTableBits - length);
      unsigned span = 1u << (kTableBits - length);
      auto entry = static_cast<std::uint16_t>(symbols_[index] << 5 | length);
      std::fill(table_ + first, table_ + first + span, entry);
    }
    code <<= 1;
  }
  return true;
}

int PrefixCode::Decode(BitReader& bits) const {
  if (single_ >= 0) return single_;
  std::uint16_t entry = table_[bits.Peek(kTableBits)];
  if (entry != 0) {
    bits.Skip(entry & 31);
    return entry >> 5;
  }
  // Longer than the table: first is the first code of each length, index its first symbol.
  unsigned start = bits.Peek(kLongestCode);
  unsigned first = 0;
  int index = 0;
  for (int length = 1; length <= kLongestCode; ++length) {
    unsigned code = start >> (kLongestCode - length);
    if (code - first < counts_[length]) {
      bits.Skip(length);
      return symbols_[index + static_cast<int>(code - first)];
    }
    index += counts_[length];
    first = (first + counts_[length]) << 1;
  }
  return -1;
}

}  // namespace tenvo
