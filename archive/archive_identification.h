// Archive identification from the first bytes of a file: 64 for the DOS families, more for
// a TAR, whose signature lies at offset 257, perhaps inside a compressed stream.
#ifndef TENVO_ARCHIVE_ARCHIVE_IDENTIFICATION_H_
#define TENVO_ARCHIVE_ARCHIVE_IDENTIFICATION_H_

#include <cstddef>
#include <cstdint>

#include "base/short_string.h"

namespace tenvo {

using ArchiveKind = Str8;

// "ARC", "ARJ", "HA", "HPACK", "HYPER", "LHA", "PAH", "PAK", "RAR", "SQZ", "UC2", "ZIP",
// "ZOO", and "7Z" and "TAR" when the configuration gives their families a command; "Error"
// when the file cannot be opened; empty when no signature matched. Prints nothing and leaves
// no I/O error pending.
ArchiveKind IdentifyArchive(const Str255& path);

// How much of a file's start identification reads.
constexpr std::size_t kIdentificationStart = 4096;

// "7Z" for the 7-Zip signature; "TAR" for ustar at offset 257, plain or in a gzip stream, and
// for a bzip2 or xz stream (whose contents no in-process decoder can show, and which on an
// upload holds a TAR); empty otherwise. START is the file's first COUNT bytes.
ArchiveKind IdentifyLaterFamily(const unsigned char* start, std::size_t count);

Str255 HexOfByte(std::uint8_t value);
Str255 HexOfText(const Str255& source, std::uint8_t count);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_ARCHIVE_IDENTIFICATION_H_
