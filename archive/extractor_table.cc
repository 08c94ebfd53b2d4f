#include "archive/extractor_table.h"

namespace tenvo {
namespace {
Str255 table[kArchiveFamilyCount];
}  // namespace

// Placeholder until the table lands: every family disabled.
void LoadExtractorTable() {}
const Str255& ExtractorCommand(ArchiveFamily family) { return table[static_cast<int>(family)]; }

}  // namespace tenvo
