// What an archive's own member directory says about the two description members, read in
// process before any extractor runs.
#ifndef TENVO_ARCHIVE_DESCRIPTION_MEMBERS_H_
#define TENVO_ARCHIVE_DESCRIPTION_MEMBERS_H_

#include <cstdint>
#include <string_view>

#include "archive/archive_bytes.h"
#include "base/short_string.h"

namespace tenvo {

// One root member whose name is a description name in some letter case.
struct DescriptionMember {
  int count = 0;            // root members of this name in any case (0: none)
  Str255 stored_name;       // the first one's name, spelled as stored
  std::int64_t size = 0;    // its size once extracted
  bool size_known = true;   // false where the directory defers it to a ZIP64 field
  std::int64_t packed = 0;  // its size in the archive
  std::uint32_t crc32 = 0;  // its CRC-32, when the family stores one
  bool has_crc32 = false;
  std::uint16_t crc16 = 0;  // ARC, LHA and ZOO: its CRC-16
  bool has_crc16 = false;
  std::uint16_t method = 0;  // the family's compression method or version
  bool encrypted = false;
  bool plain_file = true;  // false for a link, a folder or a device the archive records
  bool solid = false;      // RAR: unpacked with the members before it, not on its own
  // ZIP: where its local header starts, in the file; ARC, LHA, ARJ and ZOO: where its packed
  // data starts.
  std::int64_t data_offset = 0;
};

// Both description members, FILE_ID.DIZ first.
struct DescriptionMembers {
  DescriptionMember diz;
  DescriptionMember sdi;
};

// The member of that name in some letter case, counted; the record to fill when it is the
// first of its name, null for any other name or a later one.
inline DescriptionMember* CountMember(DescriptionMembers& members, std::string_view name) {
  DescriptionMember* member = nullptr;
  if (IsNameInAnyCase(name, "FILE_ID.DIZ")) member = &members.diz;
  if (IsNameInAnyCase(name, "DESC.SDI")) member = &members.sdi;
  if (member == nullptr || member->count++ > 0) return nullptr;
  member->stored_name = name;
  return member;
}

// Directories with more entries than this are left to the extractor: no real upload has them,
// and each entry costs a read.
constexpr int kMostDirectoryEntries = 65536;

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_DESCRIPTION_MEMBERS_H_
