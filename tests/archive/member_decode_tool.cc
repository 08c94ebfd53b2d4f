// Decodes one member of an LHA, ARJ, ARC or ZOO archive with the in-process decoders, from the
// offset, sizes and CRC another lister gives, for the correctness test against unar:
//   member_decode_tool FAMILY METHOD ARCHIVE OFFSET PACKED SIZE CRC
// FAMILY is lha, arj, arc or zoo; METHOD an LHA method field ("-lh5-") or ARJ's, ARC's or
// ZOO's number; CRC the CRC-16 (LHA, ARC, ZOO) or CRC-32 (ARJ) in decimal. Writes the bytes
// to standard output; exits 0 when they were decoded and check, 2 for a method no decoder
// knows, 1 otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/member_decoders.h"
#include "archive/member_read.h"

int main(int argc, char** argv) {
  if (argc != 8) return 3;
  std::string family_name = argv[1], method_name = argv[2];
  tenvo::ArchiveFamily family = family_name == "lha"   ? tenvo::ArchiveFamily::kLha
                                : family_name == "arj" ? tenvo::ArchiveFamily::kArj
                                : family_name == "arc" ? tenvo::ArchiveFamily::kArc
                                                       : tenvo::ArchiveFamily::kZoo;
  std::uint16_t method = family == tenvo::ArchiveFamily::kLha && method_name.size() == 5
                             ? tenvo::LhaMethod(method_name[2], method_name[3])
                             : static_cast<std::uint16_t>(std::atoi(method_name.c_str()));
  tenvo::MemberDecoder decode = tenvo::DecoderFor(family, method);
  if (decode == nullptr) return 2;
  std::ifstream in(argv[3], std::ios::binary);
  std::vector<char> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t offset = std::strtoull(argv[4], nullptr, 10);
  std::size_t packed = std::strtoull(argv[5], nullptr, 10);
  std::size_t size = std::strtoull(argv[6], nullptr, 10);
  std::uint32_t crc = static_cast<std::uint32_t>(std::strtoul(argv[7], nullptr, 10));
  if (offset + packed > archive.size()) return 1;
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(archive.data()) + offset,
                                     packed);
  std::string out;
  bool decoded = decode(data, size, out) && out.size() == size;
  if (decoded) {
    decoded = family == tenvo::ArchiveFamily::kArj ? tenvo::Crc32Of(out) == crc
                                                   : tenvo::Crc16(out.data(), out.size()) == crc;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return decoded ? 0 : 1;
}
