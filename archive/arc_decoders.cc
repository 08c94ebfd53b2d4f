// ARC's packed and squeezed methods. A squeezed member starts with the count of its
// Huffman tree's inner nodes and the nodes, two 16-bit children each: a child of 0 or more is
// another node, a negative one -(C+1) a leaf for byte C, and 256 the end of the data. Codes
// are read from each byte's low bit up.
#include "archive/arc_decoders.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "archive/member_output.h"

namespace tenvo {
namespace {

constexpr int kMostSqueezeNodes = 256;  // 257 leaves at most
constexpr int kSqueezeEnd = 256;

}  // namespace

bool DecodeArcPacked(std::span<const std::uint8_t> packed, std::size_t listed_size,
                     std::string& out) {
  BoundedOutput sink(out, listed_size);
  RunExpander runs(sink);
  for (std::uint8_t byte : packed) {
    if (!runs.Put(byte)) return false;
  }
  return runs.Complete() && sink.Exact();
}

bool DecodeArcSqueezed(std::span<const std::uint8_t> packed, std::size_t listed_size,
                       std::string& out) {
  BoundedOutput sink(out, listed_size);
  RunExpander runs(sink);
  if (packed.size() < 2) return false;
  int nodes = packed[0] | (packed[1] << 8);
  if (nodes > kMostSqueezeNodes) return false;
  std::size_t at = 2;
  if (packed.size() - at < static_cast<std::size_t>(nodes) * 4) return false;
  // child[node][bit]
  std::int16_t child[kMostSqueezeNodes][2];
  for (int node = 0; node < nodes; ++node, at += 4) {
    for (int bit = 0; bit < 2; ++bit) {
      auto value =
          static_cast<std::int16_t>(packed[at + 2 * bit] | (packed[at + 2 * bit + 1] << 8));
      // A node outside the tree or a leaf past the end mark is no tree.
      if (value >= nodes || value < -(kSqueezeEnd + 1)) return false;
      child[node][bit] = value;
    }
  }
  // An empty tree is an empty member.
  if (nodes == 0) return runs.Complete() && sink.Exact();
  int node = 0;
  for (; at < packed.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      int next = child[node][(packed[at] >> bit) & 1];
      if (next >= 0) {
        node = next;
        continue;
      }
      int byte = -(next + 1);
      if (byte == kSqueezeEnd) return runs.Complete() && sink.Exact();
      if (!runs.Put(static_cast<std::uint8_t>(byte))) return false;
      node = 0;
    }
  }
  return false;  // the data ended before the end mark
}

}  // namespace tenvo
