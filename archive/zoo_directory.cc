// ZOO: a text, the tag FDC4A7DC and the offset of the first directory entry; each entry holds
// the offset of the next one, the member's data offset, CRC-16, sizes, a 13-byte DOS name and,
// in entries of type 2, a long name and a folder. An entry whose next offset is 0 ends the chain.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "archive/member_directories.h"

namespace tenvo {
namespace {

constexpr std::uint32_t kZooTag = 0xFDC4A7DC;
constexpr std::size_t kFixedEntry = 51;  // through the 13-byte name
constexpr std::size_t kTypeTwoPart = 7;  // variable length, zone, CRC, name and folder lengths

}  // namespace

bool ReadZooDirectory(ByteFile& file, DescriptionMembers& members) {
  members = DescriptionMembers();
  std::int64_t size = file.Size();
  if (IoResult() != 0) return false;
  unsigned char head[34];
  if (!ReadExactly(file, 0, head, sizeof head) || Le32(head + 20) != kZooTag) return false;
  std::int64_t at = Le32(head + 24);
  for (int count = 0; count <= kMostDirectoryEntries; ++count) {
    unsigned char e[kFixedEntry + kTypeTwoPart];
    if (at < 34 || !ReadExactly(file, at, e, kFixedEntry) || Le32(e) != kZooTag) return false;
    std::int64_t next = Le32(e + 6);
    if (next == 0) return true;  // the last entry is only the chain's end
    // Each entry lies after the one before, so the chain cannot loop.
    if (next <= at || next > size) return false;
    unsigned type = e[4];
    const char* short_field = reinterpret_cast<const char*>(e + 38);
    std::string_view name(short_field, strnlen(short_field, 13));
    bool in_folder = false;
    char long_name[256];
    if (type == 2) {
      if (!ReadExactly(file, at, e, sizeof e)) return false;
      std::size_t name_length = e[kFixedEntry + 5];
      std::size_t folder_length = e[kFixedEntry + 6];
      in_folder = folder_length > 0;
      if (name_length > 0) {
        if (!ReadExactly(file, at + static_cast<std::int64_t>(sizeof e), long_name, name_length)) {
          return false;
        }
        name = std::string_view(long_name, strnlen(long_name, name_length));
      }
    } else if (type != 1) {
      return false;
    }
    bool deleted = e[30] != 0;
    if (!deleted && !in_folder) {
      if (DescriptionMember* member = CountMember(members, name)) {
        member->size = Le32(e + 20);
        member->packed = Le32(e + 24);
        member->method = e[5];
        member->crc16 = Le16(e + 18);
        member->has_crc16 = true;
        member->data_offset = Le32(e + 10);
      }
    }
    at = next;
  }
  return false;
}

}  // namespace tenvo
