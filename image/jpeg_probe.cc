#include "image/image_probes.h"

namespace tenvo {

// Placeholder until the probe lands.
bool ProbeJpeg(const Str79&) { return false; }

}  // namespace tenvo
