// ARC (and PAK): each member is 1A, a method byte, a 13-byte name, the packed size, date,
// time, CRC-16 and (but for method 1) the original size, then the packed data; method 0 ends
// the archive. A folder (method 30) holds its members inside its own data, so stepping over
// it keeps only the members at the top.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "archive/member_directories.h"

namespace tenvo {

bool ReadArcDirectory(ByteFile& file, DescriptionMembers& members) {
  members = DescriptionMembers();
  std::int64_t size = file.Size();
  if (IoResult() != 0) return false;
  std::int64_t at = 0;
  for (int count = 0; count <= kMostDirectoryEntries; ++count) {
    unsigned char h[29];
    if (!ReadExactly(file, at, h, 2) || h[0] != 0x1A) return false;
    unsigned method = h[1];
    if (method == 0) return count > 0;
    std::size_t header = method == 1 ? 25 : 29;
    if (!ReadExactly(file, at, h, header)) return false;
    const char* name_field = reinterpret_cast<const char*>(h + 2);
    std::string_view name(name_field, strnlen(name_field, 13));
    std::int64_t packed = Le32(h + 15);
    // Methods 20 to 29 are notes about the archive and 31 ends a folder: no members.
    bool member_entry = method < 20 || method == 30;
    if (member_entry) {
      if (DescriptionMember* member = CountMember(members, name)) {
        member->packed = packed;
        member->size = method == 1 ? packed : Le32(h + 25);
        member->method = static_cast<std::uint16_t>(method);
        member->plain_file = method != 30;
        member->crc16 = Le16(h + 23);
        member->has_crc16 = true;
        member->data_offset = at + static_cast<std::int64_t>(header);
      }
    }
    at += static_cast<std::int64_t>(header) + packed;
    if (at > size) return false;
  }
  return false;
}

}  // namespace tenvo
