// Archive identification from the first 64 bytes of a file.
#ifndef TENVO_ARCHIVE_ARCHIVE_IDENTIFICATION_H_
#define TENVO_ARCHIVE_ARCHIVE_IDENTIFICATION_H_

#include <cstdint>

#include "base/short_string.h"

namespace tenvo {

using ArchiveKind = Str8;

// "ARC", "ARJ", "HA", "HPACK", "HYPER", "LHA", "PAH", "PAK", "RAR", "SQZ", "UC2", "ZIP",
// "ZOO"; "Error" when the file cannot be opened; empty when no signature matched. Prints
// nothing and leaves no I/O error pending.
ArchiveKind IdentifyArchive(const Str255& path);

Str255 HexOfByte(std::uint8_t value);
Str255 HexOfText(const Str255& source, std::uint8_t count);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_ARCHIVE_IDENTIFICATION_H_
