#include "image/image_probes.h"

namespace tenvo {

// Placeholder until the probe lands.
bool ProbeBmp(const Str79&) { return false; }

}  // namespace tenvo
