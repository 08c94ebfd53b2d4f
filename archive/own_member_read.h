// The members of ARC, PAK and ZOO read in process by the program's own decoders, as ZIP's
// stored and deflated ones are.
#ifndef TENVO_ARCHIVE_OWN_MEMBER_READ_H_
#define TENVO_ARCHIVE_OWN_MEMBER_READ_H_

#include <cstdint>
#include <span>
#include <string>

#include "archive/arc_decoders.h"
#include "archive/archive_identification.h"
#include "archive/description_members.h"
#include "archive/zip_directory.h"
#include "runtime/byte_file.h"

namespace tenvo {

// The decoder of the family's method, or null for a method left to the extractors.
MemberDecoder OwnDecoderFor(const ArchiveKind& kind, std::uint16_t method);

// The CRC-16 ARC and ZOO store (polynomial 8005, bits reflected, starting at 0).
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

// True when ReadOwnMember will try the member: a plain file of a method with a decoder, no
// larger than kLargestMemberInProcess, its packed data no more than twice that.
bool OwnMemberReadable(const ArchiveKind& kind, const DescriptionMember& member);

// Reads the member straight from the archive and decodes it; kRead when its size and CRC-16
// are what the directory says. Leaves no I/O error pending.
ZipMemberRead ReadOwnMember(ByteFile& file, const ArchiveKind& kind,
                            const DescriptionMember& member, std::string& bytes);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_OWN_MEMBER_READ_H_
