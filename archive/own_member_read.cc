#include "archive/own_member_read.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_bytes.h"
#include "base/io_error.h"

namespace tenvo {
namespace {

constexpr std::int64_t kMostPackedInProcess =
    2 * static_cast<std::int64_t>(kLargestMemberInProcess);

struct MethodDecoder {
  const char* kind;
  std::uint16_t method;
  MemberDecoder decode;
};

// PAK keeps ARC's methods 1 to 9; its own 10 and 11 go to the extractors, as do ARC's old
// crunched methods 5 to 7.
constexpr MethodDecoder kDecoders[] = {
    {"ARC", 1, DecodeStored},      {"ARC", 2, DecodeStored},      {"ARC", 3, DecodeArcPacked},
    {"ARC", 4, DecodeArcSqueezed}, {"ARC", 8, DecodeArcCrunched}, {"ARC", 9, DecodeArcSquashed},
    {"PAK", 1, DecodeStored},      {"PAK", 2, DecodeStored},      {"PAK", 3, DecodeArcPacked},
    {"PAK", 4, DecodeArcSqueezed}, {"PAK", 8, DecodeArcCrunched}, {"PAK", 9, DecodeArcSquashed},
    {"ZOO", 0, DecodeStored},      {"ZOO", 1, DecodeZooLzw},
};

std::array<std::uint16_t, 256> MakeCrc16Table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xA001 : value >> 1;
    table[i] = static_cast<std::uint16_t>(value);
  }
  return table;
}

}  // namespace

MemberDecoder OwnDecoderFor(const ArchiveKind& kind, std::uint16_t method) {
  for (const MethodDecoder& entry : kDecoders) {
    if (kind == entry.kind && method == entry.method) return entry.decode;
  }
  return nullptr;
}

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint16_t, 256> table = MakeCrc16Table();
  unsigned crc = 0;
  for (std::uint8_t byte : bytes) crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF];
  return static_cast<std::uint16_t>(crc);
}

bool OwnMemberReadable(const ArchiveKind& kind, const DescriptionMember& member) {
  return OwnDecoderFor(kind, member.method) != nullptr && member.has_crc16 && member.plain_file &&
         !member.encrypted && member.size_known && member.size >= 0 &&
         member.size <= static_cast<std::int64_t>(kLargestMemberInProcess) && member.packed >= 0 &&
         member.packed <= kMostPackedInProcess;
}

ZipMemberRead ReadOwnMember(ByteFile& file, const ArchiveKind& kind,
                            const DescriptionMember& member, std::string& bytes) {
  bytes.clear();
  if (!OwnMemberReadable(kind, member)) return ZipMemberRead::kNotHere;
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(member.packed));
  if (!packed.empty() && !ReadExactly(file, member.data_offset, packed.data(), packed.size())) {
    return ZipMemberRead::kDamaged;
  }
  MemberDecoder decode = OwnDecoderFor(kind, member.method);
  auto size = static_cast<std::size_t>(member.size);
  if (!decode(packed, size, bytes) || bytes.size() != size ||
      Crc16(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) !=
          member.crc16) {
    bytes.clear();
    return ZipMemberRead::kDamaged;
  }
  return ZipMemberRead::kRead;
}

}  // namespace tenvo
