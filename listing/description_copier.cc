#include "listing/description_copier.h"

namespace tenvo {

// Placeholder until the copier lands.
void CopyDescription(TextFile& listing, const Str79&) { listing.WriteLn("Description not found"); }

}  // namespace tenvo
