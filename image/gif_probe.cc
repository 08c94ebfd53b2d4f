#include "image/image_probes.h"

namespace tenvo {

// Placeholder until the probe lands.
bool ProbeGif(const Str79&) { return false; }

void CheckGifLite(const Str79&, std::uint32_t, std::uint16_t) {}

}  // namespace tenvo
