// LHA's -lh1-: LZ77 over a 4 KiB window with an adaptive Huffman code of 314 symbols (256
// literals and match lengths 3 to 60), and each match's distance as a fixed code of its top six
// bits followed by the low six as they are.
//
// The adaptive code is a tree kept in order of weight: every symbol starts at weight 1, each
// decoded symbol's leaf and its ancestors gain 1, a node that comes to outweigh the next ones
// trades places with the last of them, and when the root reaches 0x8000 every leaf's weight is
// halved (rounded up) and the tree is built again.
#include <cstring>
#include <memory>

#include "archive/bit_reader.h"
#include "archive/member_decoders.h"

namespace tenvo {
namespace {

constexpr int kSymbols = 314;
constexpr int kNodes = kSymbols * 2 - 1;
constexpr int kRoot = kNodes - 1;
constexpr unsigned kMostWeight = 0x8000;
constexpr int kMatchBase = 253;

class AdaptiveTree {
 public:
  AdaptiveTree() {
    for (int i = 0; i < kSymbols; ++i) {
      weight_[i] = 1;
      child_[i] = i + kNodes;
      parent_[i + kNodes] = i;
    }
    for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
      weight_[j] = weight_[i] + weight_[i + 1];
      child_[j] = i;
      parent_[i] = parent_[i + 1] = j;
    }
    weight_[kNodes] = 0xFFFF;  // above every node, so no search runs past the root
    parent_[kRoot] = 0;
  }

  int Decode(BitReader& bits) {
    int node = child_[kRoot];
    while (node < kNodes) node = child_[node + static_cast<int>(bits.Take(1))];
    int symbol = node - kNodes;
    Update(symbol);
    return symbol;
  }

 private:
  void Update(int symbol) {
    if (weight_[kRoot] == kMostWeight) Rebuild();
    int node = parent_[symbol + kNodes];
    do {
      unsigned grown = ++weight_[node];
      int last = node + 1;
      if (grown > weight_[last]) {
        while (grown > weight_[++last]) {
        }
        --last;
        weight_[node] = weight_[last];
        weight_[last] = grown;
        int moved = child_[node];
        parent_[moved] = last;
        if (moved < kNodes) parent_[moved + 1] = last;
        int other = child_[last];
        child_[last] = moved;
        parent_[other] = node;
        if (other < kNodes) parent_[other + 1] = node;
        child_[node] = other;
        node = last;
      }
      node = parent_[node];
    } while (node != 0);
  }

  void Rebuild() {
    int leaves = 0;
    for (int i = 0; i < kNodes; ++i) {
      if (child_[i] >= kNodes) {
        weight_[leaves] = (weight_[i] + 1) / 2;
        child_[leaves] = child_[i];
        ++leaves;
      }
    }
    for (int i = 0, j = kSymbols; j < kNodes; i += 2, ++j) {
      unsigned sum = weight_[i] + weight_[i + 1];
      int k = j - 1;
      while (sum < weight_[k]) --k;
      ++k;
      std::memmove(weight_ + k + 1, weight_ + k, sizeof weight_[0] * (j - k));
      weight_[k] = sum;
      std::memmove(child_ + k + 1, child_ + k, sizeof child_[0] * (j - k));
      child_[k] = i;
    }
    for (int i = 0; i < kNodes; ++i) {
      int c = child_[i];
      parent_[c] = i;
      if (c < kNodes) parent_[c + 1] = i;
    }
  }

  unsigned weight_[kNodes + 1];
  int child_[kNodes];
  int parent_[kNodes + kSymbols];
};

}  // namespace

bool DecodeLh1(std::span<const std::uint8_t> packed, std::size_t listed_size, std::string& out) {
  out.clear();
  std::size_t limit = listed_size + 1;
  // The distance's top six bits: 1 code of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7, 16 of 8.
  static const PrefixCode high_code = [] {
    PrefixCode code;
    std::uint8_t lengths[64];
    const int counts[] = {1, 3, 8, 12, 24, 16};
    for (int length = 3, s = 0; length <= 8; ++length) {
      for (int i = 0; i < counts[length - 3]; ++i) lengths[s++] = static_cast<std::uint8_t>(length);
    }
    code.Build(lengths, 64);
    return code;
  }();
  BitReader bits(packed);
  auto tree = std::make_unique<AdaptiveTree>();
  while (out.size() < listed_size) {
    if (bits.Exhausted()) return false;
    int symbol = tree->Decode(bits);
    if (symbol < 256) {
      out.push_back(static_cast<char>(symbol));
      continue;
    }
    int high = high_code.Decode(bits);
    if (high < 0) return false;
    std::size_t distance = (static_cast<std::size_t>(high) << 6 | bits.Take(6)) + 1;
    // The window starts full of spaces, and LHarc's matches reach into them.
    for (int i = symbol - kMatchBase; i > 0 && out.size() < limit; --i) {
      out.push_back(distance > out.size() ? ' ' : out[out.size() - distance]);
    }
  }
  return true;
}

}  // namespace tenvo
