// ARJ: a chain of headers, each "60 EA", the basic header's size, the basic header, its CRC-32
// and extended headers, then the member's packed data. The first header is the archive's own.
#include <zlib.h>

#include <cstdint>
#include <string_view>

#include "archive/member_directories.h"

namespace tenvo {
namespace {

constexpr std::size_t kLongestBasicHeader = 2600;
constexpr std::size_t kFixedPart = 30;

bool HeaderCrcMatches(const unsigned char* header, std::size_t size, const unsigned char* crc) {
  return crc32(0L, header, static_cast<uInt>(size)) == Le32(crc);
}

}  // namespace

bool ReadArjDirectory(ByteFile& file, DescriptionMembers& members) {
  members = DescriptionMembers();
  std::int64_t size = file.Size();
  if (IoResult() != 0) return false;
  static unsigned char header[kLongestBasicHeader + 4];
  std::int64_t at = 0;
  for (int entry = 0; entry <= kMostDirectoryEntries; ++entry) {
    unsigned char start[4];
    if (!ReadExactly(file, at, start, 4) || start[0] != 0x60 || start[1] != 0xEA) return false;
    std::size_t basic = Le16(start + 2);
    if (basic == 0) return entry > 0;  // the end of the archive
    if (basic < kFixedPart || basic > kLongestBasicHeader) return false;
    if (!ReadExactly(file, at + 4, header, basic + 4)) return false;
    if (!HeaderCrcMatches(header, basic, header + basic)) return false;
    at += 4 + static_cast<std::int64_t>(basic) + 4;
    // Extended headers: a size, that many bytes and their CRC-32, until a size of 0.
    for (int extended = 0;; ++extended) {
      unsigned char length[2];
      if (extended > 16 || !ReadExactly(file, at, length, 2)) return false;
      at += 2;
      if (Le16(length) == 0) break;
      at += Le16(length) + 4;
    }
    std::size_t first = header[0];
    if (first < kFixedPart || first >= basic) return false;
    std::string_view rest(reinterpret_cast<const char*>(header + first), basic - first);
    std::string_view name = rest.substr(0, rest.find('\0'));
    std::int64_t packed = Le32(header + 12);
    if (entry > 0) {
      if (DescriptionMember* member = CountMember(members, name)) {
        member->packed = packed;
        member->size = Le32(header + 16);
        member->crc32 = Le32(header + 20);
        member->has_crc32 = true;
        member->method = header[5];
        member->encrypted = (header[4] & 0x01) != 0;
        member->plain_file = header[6] == 0 || header[6] == 1;  // binary or text
        member->data_offset = at;
      }
      at += packed;
    }
    if (at > size) return false;
  }
  return false;
}

}  // namespace tenvo
