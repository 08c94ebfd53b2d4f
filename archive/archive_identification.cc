#include "archive/archive_identification.h"

namespace tenvo {

// Placeholder until identification lands.
ArchiveKind IdentifyArchive(const Str255&) { return ArchiveKind(); }
Str255 HexOfByte(std::uint8_t) { return Str255(); }
Str255 HexOfText(const Str255&, std::uint8_t) { return Str255(); }

}  // namespace tenvo
